#pragma once

#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

namespace engine {

class RectTransform;

/// Tweens of a RectTransform. The transform is the tween's target (Kill(rt), Complete(rt),
/// IsTweening(rt)), and its tweens die with it. A null transform makes no tween (the handle
/// reports not active). Start values are read when the tween takes its first step.
namespace tween {

/// Local position (canvas pixels, relative to the parent).
Tween LocalMove(RectTransform* rt, Vector3 to, float duration);
/// One axis of the local position; the other axes are left to whatever else moves them.
Tween LocalMoveX(RectTransform* rt, float x, float duration);
Tween LocalMoveY(RectTransform* rt, float y, float duration);
/// World position (world units: canvas pixels / 100).
Tween Move(RectTransform* rt, Vector3 worldTo, float duration);
/// Anchored position (canvas pixels).
Tween AnchorPos(RectTransform* rt, Vector2 to, float duration);
/// Jumps along `jumps` arcs of height `power` (world units, along +y) to the world point `worldTo`.
Tween Jump(RectTransform* rt, Vector3 worldTo, float power, int jumps, float duration);
/// Local Euler angles in degrees, each interpolated as given (no wrapping: 350 to 10 turns back
/// through 180).
Tween LocalRotate(RectTransform* rt, Vector3 eulerTo, float duration);
Tween Scale(RectTransform* rt, Vector3 to, float duration);
/// All three axes to `to`.
Tween Scale(RectTransform* rt, float to, float duration);
/// Shakes the scale around its start value by up to `punch`, `vibrato` swings per second, each
/// swing back past the start by `elasticity` (0..1) of the one before, and ends exactly on the
/// start value (so it loops seamlessly).
Tween PunchScale(RectTransform* rt, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1);
/// The rectangle's size delta (its size when the anchors are together).
Tween SizeDelta(RectTransform* rt, Vector2 to, float duration);

}  // namespace tween

}  // namespace engine
