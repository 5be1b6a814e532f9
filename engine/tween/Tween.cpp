/*
 * Carries out the operations of a tween handle by looking up its pooled record with FindTween on
 * each call. No record pointer outlives a call, so a handle whose tween has ended finds nothing
 * and the call has no effect.
 */
#include "engine/tween/Tween.h"

#include <algorithm>

#include "engine/tween/TweenRecord.h"

namespace engine {

using detail::FindTween;

Tween Tween::SetEase(Ease ease) const {
    if (auto* r = FindTween(*this)) {
        r->ease = ease == Ease::Unset ? kDefaultEase : ease;
    }
    return *this;
}

Tween Tween::SetUpdate(bool ignoreTimeScale) const {
    if (auto* r = FindTween(*this)) {
        r->unscaled = ignoreTimeScale;
    }
    return *this;
}

Tween Tween::SetLoops(int loops, LoopType type) const {
    if (auto* r = FindTween(*this)) {
        // Any negative count is stored as -1 (endless), and 0 becomes 1.
        r->loops = loops < 0 ? -1 : std::max(1, loops);
        r->loopType = type;
    }
    return *this;
}

Tween Tween::SetDelay(float seconds) const {
    if (auto* r = FindTween(*this)) {
        r->delayLeft = std::max(0.f, seconds);
    }
    return *this;
}

Tween Tween::SetRelative(bool relative) const {
    // Ignored once the tween has started, unlike the other options, which are written at any time.
    if (auto* r = FindTween(*this); r && !r->started) {
        r->relative = relative;
    }
    return *this;
}

Tween Tween::OnComplete(TweenCallback callback) const {
    if (auto* r = FindTween(*this)) {
        r->onComplete = std::move(callback);
    }
    return *this;
}

bool Tween::IsActive() const {
    return FindTween(*this) != nullptr;
}

void Tween::Complete() const {
    if (auto* r = FindTween(*this)) {
        detail::CompleteTween(*r);
    }
}

void Tween::Kill(bool complete) const {
    if (auto* r = FindTween(*this)) {
        complete ? detail::CompleteTween(*r) : detail::KillTween(*r);
    }
}

float Tween::Elapsed() const {
    auto* r = FindTween(*this);
    // 0 can also mean that the tween has ended; IsActive tells the two apart.
    return r ? r->position : 0;
}

}  // namespace engine
