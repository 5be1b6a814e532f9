/*
 * Keeps a single deadline, next_, and answers how long to wait for it.
 */
#include "engine/platform/FramePacer.h"

namespace engine {

double FramePacer::WaitBeforeNext(double now, int fps) {
    if (fps <= 0) {
        started_ = false;
        return 0;
    }
    double period = 1.0 / fps;
    if (!started_ || fps != fps_ || now - next_ > period) {
        started_ = true;
        fps_ = fps;
        next_ = now;
    }
    // At 50 fps, with next_ at 1.02 and now at 1.005, the wait is 0.015 and next_ becomes 1.04.
    double wait = next_ > now ? next_ - now : 0;
    next_ += period;
    return wait;
}

void FramePacer::StartEarly(double now) {
    if (started_) {
        next_ = now + 1.0 / fps_;
    }
}

}  // namespace engine
