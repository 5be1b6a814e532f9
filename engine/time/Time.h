#pragma once

#include <cstdint>

namespace engine {

/// The frame clock. Deltas are fixed for the whole frame, so every wait and tween of one frame sees
/// the same time. Game time (deltaTime, time) is unscaled time times timeScale and freezes at 0.
class Time {
public:
    static float deltaTime() { return delta_; }
    static float unscaledDeltaTime() { return unscaledDelta_; }
    static float timeScale() { return timeScale_; }
    static void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
    static int64_t frameCount() { return frameCount_; }
    /// Game seconds since start.
    static double time() { return time_; }
    /// Real seconds since start.
    static double unscaledTime() { return unscaledTime_; }
    /// 0 means "as fast as the display allows".
    static int targetFrameRate() { return targetFrameRate_; }
    static void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    /// The largest real delta one frame may see; a long stall is not replayed as game time.
    static constexpr float kMaximumDeltaTime = 1.f / 3.f;

    /// Starts a frame that covers `unscaledDelta` real seconds (called by the engine's frame).
    /// After a rest (the frame loop slept because nothing moved or waited for a frame) the whole
    /// delta counts: nothing missed a frame, and the timers that ended the rest are due.
    static void BeginFrame(float unscaledDelta, bool afterRest = false);
    /// Back to the state of a fresh start (tests).
    static void Reset();

private:
    static inline float delta_ = 0;
    static inline float unscaledDelta_ = 0;
    static inline float timeScale_ = 1;
    static inline int64_t frameCount_ = 0;
    static inline double time_ = 0;
    static inline double unscaledTime_ = 0;
    static inline int targetFrameRate_ = -1;
};

}  // namespace engine
