#pragma once

namespace engine {

/// Spaces frames evenly at a target rate. Deadlines advance by whole frame periods from the first
/// frame, so small oversleeps do not add up; a frame that ran late by more than a period starts a
/// new schedule instead of rushing several frames to catch up.
class FramePacer {
public:
    /// Seconds to wait after a frame that ended at `now` (seconds on any steady clock) before the
    /// next one starts, to hold `fps` frames per second (0 or less: no waiting).
    double WaitBeforeNext(double now, int fps);
    /// The frame the last wait was for starts early, at `now`: the schedule carries on from it.
    void StartEarly(double now);
    void Reset() { started_ = false; }

private:
    bool started_ = false;
    int fps_ = 0;
    double next_ = 0;  // when the next frame should start
};

}  // namespace engine
