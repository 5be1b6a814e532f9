/*
 * Reads the system's wall clock and cuts it down to whole milliseconds.
 */
#include "service/util/SystemClock.h"

namespace service {

std::chrono::milliseconds SystemClock::Now() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
}

}  // namespace service
