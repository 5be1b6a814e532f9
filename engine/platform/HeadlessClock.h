#pragma once

#include <cstdint>
#include <functional>

namespace engine {

/// The game's frame loop without a window: every frame covers the same step of real time, so a
/// run is the same however fast the machine is, and a day of minutes passes in a fraction of a
/// second. The frames are the engine's own (Engine::Frame), so the game runs the code it runs in a
/// window; only the pacing and the drawing are gone.
class HeadlessClock {
public:
    static constexpr float kDefaultStep = 1.f / 60;

    explicit HeadlessClock(float step = kDefaultStep) { SetStep(step); }

    /// Seconds one frame covers; anything not above 0 (or above the engine's longest frame) is
    /// brought into range.
    void SetStep(float step);
    float step() const { return step_; }

    /// Called after every frame with the step it covered (the simulator moves its wall clocks by it).
    void SetAfterFrame(std::function<void(float step)> fn) { afterFrame_ = std::move(fn); }

    /// Runs `frames` frames.
    void Step(int frames = 1);
    /// Runs whole frames until at least `seconds` of real (unscaled) time have passed.
    void StepSeconds(double seconds);
    /// Runs frames until `done` holds, at most `maxFrames`; answers whether it came true.
    bool StepUntil(const std::function<bool()>& done, int64_t maxFrames);

    /// Frames run by this clock.
    int64_t frames() const { return frames_; }

private:
    float step_ = kDefaultStep;
    int64_t frames_ = 0;
    std::function<void(float)> afterFrame_;
};

}  // namespace engine
