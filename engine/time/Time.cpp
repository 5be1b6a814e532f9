/*
 * Clamps each frame's real delta, scales it into game time, then adds both to the running totals.
 */
#include "engine/time/Time.h"

#include <algorithm>

namespace engine {

void Time::BeginFrame(float unscaledDelta, bool afterRest) {
    // A 2 s stall counts as 1/3 s, but in full after a rest.
    unscaledDelta_ =
        afterRest ? std::max(unscaledDelta, 0.f) : std::clamp(unscaledDelta, 0.f, kMaximumDeltaTime);
    delta_ = unscaledDelta_ * timeScale_;
    unscaledTime_ += unscaledDelta_;
    time_ += delta_;
    ++frameCount_;
}

void Time::Reset() {
    delta_ = unscaledDelta_ = 0;
    timeScale_ = 1;
    frameCount_ = 0;
    time_ = unscaledTime_ = 0;
    targetFrameRate_ = -1;
}

}  // namespace engine
