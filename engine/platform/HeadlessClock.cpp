/*
 * Drives Engine::Frame with a fixed step; the timed and conditional runs both go through Step, so
 * they share its frame count and callback.
 */
#include "engine/platform/HeadlessClock.h"

#include "engine/core/Engine.h"
#include "engine/time/Time.h"

namespace engine {

void HeadlessClock::SetStep(float step) {
    // The negated test also sends NaN to the default, which step <= 0 would let through.
    if (!(step > 0)) {
        step = kDefaultStep;
    }
    step_ = step > Time::kMaximumDeltaTime ? Time::kMaximumDeltaTime : step;
}

void HeadlessClock::Step(int frames) {
    for (int i = 0; i < frames; ++i) {
        Engine::Frame(step_);
        ++frames_;
        if (afterFrame_) {
            afterFrame_(step_);
        }
    }
}

void HeadlessClock::StepSeconds(double seconds) {
    // The microsecond of slack keeps rounding in the summed steps from costing an extra frame.
    const double end = Time::unscaledTime() + seconds - 1e-6;
    while (Time::unscaledTime() < end) {
        Step();
    }
}

bool HeadlessClock::StepUntil(const std::function<bool()>& done, int64_t maxFrames) {
    for (int64_t i = 0; i < maxFrames && !done(); ++i) {
        Step();
    }
    return done();
}

}  // namespace engine
