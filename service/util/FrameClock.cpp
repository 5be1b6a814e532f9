/*
 * Keeps a millisecond count that is atomic for readers on other threads, while the carried
 * fraction is plain and belongs to the advancing thread.
 */
#include "service/util/FrameClock.h"

#include <cmath>

namespace service {

FrameClock::FrameClock(std::chrono::milliseconds start) : nowMs_(start.count()) {}

FrameClock::FrameClock()
    : FrameClock(std::chrono::duration_cast<std::chrono::milliseconds>(
          std::chrono::system_clock::now().time_since_epoch())) {}

std::chrono::milliseconds FrameClock::Now() const {
    return std::chrono::milliseconds{nowMs_.load()};
}

void FrameClock::AdvanceSeconds(double seconds) {
    if (!(seconds > 0) || !std::isfinite(seconds)) {
        return;
    }
    // Two frames of 0.0625 s: 62.5 moves the clock 62 and carries 0.5, then 63.0 moves it 63.
    carriedMs_ += seconds * 1000.0;
    const double whole = std::floor(carriedMs_);
    carriedMs_ -= whole;
    nowMs_ += static_cast<int64_t>(whole);
}

void FrameClock::Advance(std::chrono::milliseconds by) {
    nowMs_ += by.count();
}

}  // namespace service
