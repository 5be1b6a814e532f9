/*
 * Keeps a settable time as an atomic count of milliseconds, so one thread can move it while others
 * read it.
 */
#include "service/util/ManualClock.h"

namespace service {

ManualClock::ManualClock(std::chrono::milliseconds start) : nowMs_(start.count()) {}

std::chrono::milliseconds ManualClock::Now() const {
    return std::chrono::milliseconds{nowMs_.load()};
}

void ManualClock::Advance(std::chrono::milliseconds by) {
    nowMs_ += by.count();
}

void ManualClock::Set(std::chrono::milliseconds to) {
    nowMs_ = to.count();
}

}  // namespace service
