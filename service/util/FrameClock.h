#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "service/util/Clock.h"

namespace service {

/// The service's clock driven by a headless frame loop: it stands still between frames and moves
/// by each frame's step of real time, so the days, cooldowns and recharges the in-process service
/// measures are the time the game played, however fast the frames ran. Only the frame loop's
/// thread advances it; any thread may read it.
class FrameClock : public Clock {
public:
    explicit FrameClock(std::chrono::milliseconds start);
    /// Starting at the system clock's present moment.
    FrameClock();

    std::chrono::milliseconds Now() const override;
    /// One frame of `seconds` (negative or not-a-number moves nothing): whole milliseconds, the
    /// fraction carried to the next frame so that the clock never drifts from the frames' sum.
    void AdvanceSeconds(double seconds);
    /// Jumps by whole milliseconds (the player away from the game between two frames).
    void Advance(std::chrono::milliseconds by);

private:
    std::atomic<int64_t> nowMs_;
    double carriedMs_ = 0;
};

}  // namespace service
