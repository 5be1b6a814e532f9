#pragma once

#include "engine/core/Math.h"
#include "engine/core/RectTransform.h"

namespace engine::drag {

/// The x (axis 0) or y (axis 1) of a vector.
inline float Axis(Vector2 v, int axis) {
    return axis == 0 ? v.x : v.y;
}

inline void SetAxis(Vector2& v, int axis, float value) {
    (axis == 0 ? v.x : v.y) = value;
}

/// A point of the root space in the local space of `rt` (false when `rt` is squashed flat, so a
/// pointer over it has no place in it).
inline bool ToLocal(const RectTransform* rt, Vector2 rootPoint, Vector2& out) {
    const Affine m = rt->LocalToRoot();
    if (m.Determinant() == 0) {
        return false;
    }
    out = m.Inverse().Apply(rootPoint);
    return true;
}

}  // namespace engine::drag
