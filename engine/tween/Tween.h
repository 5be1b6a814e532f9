#pragma once

#include <cstdint>
#include <utility>

#include "engine/core/Math.h"
#include "engine/routine/Waits.h"
#include "engine/tween/Ease.h"
#include "engine/tween/InlineFunction.h"

namespace engine {

class Object;

enum class LoopType {
    Restart,  // every loop plays from the start value to the end value
    Yoyo,     // loops alternate forwards and backwards
};

/// What the not yet settled characters of a text tween show.
enum class ScrambleMode {
    None,       // the old text's characters (typing over it), nothing when typing into an empty text
    All,        // random letters and digits
    Uppercase,  // random capital letters
    Lowercase,  // random small letters
    Numerals,   // random digits
};

/// Up to four floats: the common form of every value a tween drives.
struct TweenValue {
    float v[4] = {0, 0, 0, 0};
};

/// What a tween runs when it completes (not when it is killed). Fits a lambda with a few captures.
using TweenCallback = InlineFunction<void(), 48>;

/// Names one tween made by the engine::tween functions. Tweens are pooled: a handle stays safe
/// after its tween ended (it then reports not active and every call does nothing), because a
/// reused slot gets a new generation. Options are meant to be set right after creation, before
/// the tween's first update; they return the handle so that they chain:
///
///     tween::LocalMoveY(rt, 50, 0.8f).SetRelative().SetEase(Ease::Linear).OnComplete([rt] { ... });
///
/// Defaults: ease OutQuad, one loop, scaled game time, no delay.
class Tween {
public:
    Tween() = default;

    Tween SetEase(Ease ease) const;
    /// true: run on real time (unscaledDeltaTime), so the tween plays on at time scale 0.
    Tween SetUpdate(bool ignoreTimeScale) const;
    /// `loops` plays in all (-1: forever). A Yoyo tween ends where it started after an even count.
    Tween SetLoops(int loops, LoopType type = LoopType::Restart) const;
    /// Seconds before the tween starts (on the tween's own clock, scaled or real).
    Tween SetDelay(float seconds) const;
    /// The end value is an offset from the value the tween starts at.
    Tween SetRelative(bool relative = true) const;
    /// Called once when the tween completes, by itself or through Complete / Kill(true).
    Tween OnComplete(TweenCallback callback) const;

    /// Not yet completed and not killed (also true while it waits out its delay).
    bool IsActive() const;
    /// Jumps to the end value (for an endless loop: the end of the loop in progress), fires
    /// OnComplete and ends the tween.
    void Complete() const;
    /// Ends the tween where it is; with `complete`, Complete() instead.
    void Kill(bool complete = false) const;
    /// Seconds played in the current loop.
    float Elapsed() const;

    /// `co_await tween.WaitForCompletion()` (or `co_await tween`) inside a routine: resumes once
    /// the tween has completed or was killed (tested once per frame at the routine stage).
    auto WaitForCompletion() const {
        return WaitUntil([t = *this] { return !t.IsActive(); });
    }
    auto operator co_await() const { return WaitForCompletion(); }

    uint32_t slot() const { return slot_; }
    uint32_t generation() const { return generation_; }
    bool operator==(const Tween&) const = default;

private:
    friend struct TweenAccess;
    Tween(uint32_t slot, uint32_t generation) : slot_(slot), generation_(generation) {}
    uint32_t slot_ = UINT32_MAX;
    uint32_t generation_ = 0;
};

/// How each kind of value travels through TweenValue.
template <class T>
struct TweenTraits;
template <>
struct TweenTraits<float> {
    static constexpr int kDims = 1;
    static TweenValue Pack(float x) { return {{x, 0, 0, 0}}; }
    static float Unpack(const TweenValue& v) { return v.v[0]; }
};
template <>
struct TweenTraits<Vector2> {
    static constexpr int kDims = 2;
    static TweenValue Pack(Vector2 x) { return {{x.x, x.y, 0, 0}}; }
    static Vector2 Unpack(const TweenValue& v) { return {v.v[0], v.v[1]}; }
};
template <>
struct TweenTraits<Vector3> {
    static constexpr int kDims = 3;
    static TweenValue Pack(Vector3 x) { return {{x.x, x.y, x.z, 0}}; }
    static Vector3 Unpack(const TweenValue& v) { return {v.v[0], v.v[1], v.v[2]}; }
};
template <>
struct TweenTraits<Color> {
    static constexpr int kDims = 4;
    static TweenValue Pack(Color c) { return {{c.r, c.g, c.b, c.a}}; }
    static Color Unpack(const TweenValue& v) { return {v.v[0], v.v[1], v.v[2], v.v[3]}; }
};

namespace detail {
using TweenGetter = InlineFunction<TweenValue(), 48>;
using TweenSetter = InlineFunction<void(const TweenValue&), 48>;
/// A tween of `dims` floats from the getter's value (read when the tween starts) to `end`.
Tween CreateValueTween(int dims, TweenGetter get, TweenSetter set, const TweenValue& end, float duration,
                       Object* target);
/// A damped oscillation around the start value by `punch`, ending exactly on the start value.
Tween CreatePunchTween(TweenGetter get, TweenSetter set, Vector3 punch, float duration, int vibrato,
                       float elasticity, Object* target);
/// A move to `end` with `jumps` arcs of height `power` (along +y) on the way.
Tween CreateJumpTween(TweenGetter get, TweenSetter set, Vector3 end, float power, int jumps, float duration,
                      Object* target);
}  // namespace detail

namespace tween {

/// The generic tween: drives any float, Vector2, Vector3 or Color from `get()` (read when the tween
/// starts) to `end` through `set`. `target` is what Kill/Complete/IsTweening find it by; the tween is
/// killed when the target is destroyed. Getter and setter must fit an InlineFunction.
template <class T, class Getter, class Setter>
Tween To(Getter get, Setter set, T end, float duration, Object* target = nullptr) {
    using Traits = TweenTraits<T>;
    return detail::CreateValueTween(
        Traits::kDims, detail::TweenGetter([get]() mutable { return Traits::Pack(get()); }),
        detail::TweenSetter([set](const TweenValue& v) mutable { set(Traits::Unpack(v)); }),
        Traits::Pack(end), duration, target);
}

/// Punches a Vector3 value (see PunchScale).
template <class Getter, class Setter>
Tween Punch(Getter get, Setter set, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1,
            Object* target = nullptr) {
    using Traits = TweenTraits<Vector3>;
    return detail::CreatePunchTween(
        detail::TweenGetter([get]() mutable { return Traits::Pack(get()); }),
        detail::TweenSetter([set](const TweenValue& v) mutable { set(Traits::Unpack(v)); }), punch, duration,
        vibrato, elasticity, target);
}

}  // namespace tween

}  // namespace engine
