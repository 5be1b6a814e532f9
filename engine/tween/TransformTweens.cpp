/*
 * Builds tweens that read and write one property of a RectTransform. Most functions give Of a
 * getter and setter that take the transform as an argument; Of checks for null, binds the pointer
 * and calls the generic To. Jump and PunchScale use other kinds of tween, so they make the null
 * check themselves.
 */
#include "engine/tween/TransformTweens.h"

#include "engine/core/RectTransform.h"
#include "engine/log/Log.h"

namespace engine::tween {

namespace {

bool Present(const RectTransform* rt) {
    if (!rt) {
        log::Warning("Tween asked for a missing transform; nothing is tweened");
        return false;
    }
    return true;
}

template <class T, class Get, class Set>
Tween Of(RectTransform* rt, Get get, Set set, T to, float duration) {
    if (!Present(rt)) {
        // A default handle names no tween, so callers can still chain options on the result for a
        // null transform.
        return {};
    }
    // The lambdas hold a raw pointer. Passing rt as the target as well is what ends the tween when
    // the transform is destroyed.
    return To<T>([rt, get] { return get(rt); }, [rt, set](T v) { set(rt, v); }, to, duration, rt);
}

Vector3 LocalPosition(RectTransform* rt) {
    return rt->localPosition();
}

}  // namespace

Tween LocalMove(RectTransform* rt, Vector3 to, float duration) {
    return Of<Vector3>(
        rt, &LocalPosition, [](RectTransform* t, Vector3 v) { t->SetLocalPosition(v); }, to, duration);
}

Tween LocalMoveX(RectTransform* rt, float x, float duration) {
    return Of<float>(
        rt, [](RectTransform* t) { return t->localPosition().x; },
        [](RectTransform* t, float v) {
            // The position is read again on every step, not once at the start; otherwise this
            // tween would undo a LocalMoveY running on the same transform.
            Vector3 p = t->localPosition();
            t->SetLocalPosition({v, p.y, p.z});
        },
        x, duration);
}

Tween LocalMoveY(RectTransform* rt, float y, float duration) {
    return Of<float>(
        rt, [](RectTransform* t) { return t->localPosition().y; },
        [](RectTransform* t, float v) {
            Vector3 p = t->localPosition();
            t->SetLocalPosition({p.x, v, p.z});
        },
        y, duration);
}

Tween Move(RectTransform* rt, Vector3 worldTo, float duration) {
    // Getter and setter must both use world space: local positions are in canvas pixels, 100 to a
    // world unit.
    return Of<Vector3>(
        rt, [](RectTransform* t) { return t->position(); },
        [](RectTransform* t, Vector3 v) { t->SetPosition(v); }, worldTo, duration);
}

Tween AnchorPos(RectTransform* rt, Vector2 to, float duration) {
    return Of<Vector2>(
        rt, [](RectTransform* t) { return t->anchoredPosition(); },
        [](RectTransform* t, Vector2 v) { t->SetAnchoredPosition(v); }, to, duration);
}

Tween Jump(RectTransform* rt, Vector3 worldTo, float power, int jumps, float duration) {
    if (!Present(rt)) {
        return {};
    }
    using Traits = TweenTraits<Vector3>;
    // CreateJumpTween takes getters and setters of TweenValue, so the packing that To and Punch do
    // for their callers is written out here.
    return detail::CreateJumpTween(
        detail::TweenGetter([rt] { return Traits::Pack(rt->position()); }),
        detail::TweenSetter([rt](const TweenValue& v) { rt->SetPosition(Traits::Unpack(v)); }), worldTo,
        power, jumps, duration, rt);
}

Tween LocalRotate(RectTransform* rt, Vector3 eulerTo, float duration) {
    return Of<Vector3>(
        rt, [](RectTransform* t) { return t->localEulerAngles(); },
        [](RectTransform* t, Vector3 v) { t->SetLocalEulerAngles(v); }, eulerTo, duration);
}

Tween Scale(RectTransform* rt, Vector3 to, float duration) {
    return Of<Vector3>(
        rt, [](RectTransform* t) { return t->localScale(); },
        [](RectTransform* t, Vector3 v) { t->SetLocalScale(v); }, to, duration);
}

Tween Scale(RectTransform* rt, float to, float duration) {
    // Each axis still starts from its own value: from (1, 2, 1) with `to` 3, x runs 1 to 3 and y
    // runs 2 to 3.
    return Scale(rt, Vector3{to, to, to}, duration);
}

Tween PunchScale(RectTransform* rt, Vector3 punch, float duration, int vibrato, float elasticity) {
    if (!Present(rt)) {
        return {};
    }
    // `punch` is an offset, not a target scale: 0.2 on a scale of 1 swings up to about 1.2 and
    // returns to 1.
    return Punch([rt] { return rt->localScale(); }, [rt](Vector3 v) { rt->SetLocalScale(v); }, punch,
                 duration, vibrato, elasticity, rt);
}

Tween SizeDelta(RectTransform* rt, Vector2 to, float duration) {
    return Of<Vector2>(
        rt, [](RectTransform* t) { return t->sizeDelta(); },
        [](RectTransform* t, Vector2 v) { t->SetSizeDelta(v); }, to, duration);
}

}  // namespace engine::tween
