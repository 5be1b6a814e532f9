#pragma once

#include "engine/core/Math.h"

namespace engine {

class GameObject;

/// What the event system tells a handler about one pointer. Positions are canvas pixels of the
/// 1080 x 1920 reference with the origin at the canvas centre and y up (the root space of
/// RectTransform), whatever the window size.
struct PointerEventData {
    int pointerId = 0;
    Vector2 position;
    /// Movement since the previous event of this pointer.
    Vector2 delta;
    Vector2 pressPosition;
    /// The object that received the press (the click handler chosen at press time), or null.
    GameObject* pointerPress = nullptr;
    /// The object whose drag handler is receiving this drag, or null.
    GameObject* pointerDrag = nullptr;
    /// The raycast target that was hit when the pointer went down.
    GameObject* pointerPressRaycast = nullptr;
    /// The raycast target currently under the pointer.
    GameObject* pointerCurrentRaycast = nullptr;
    int clickCount = 0;
    /// Wheel steps of a scroll event (y > 0: the wheel turned away from the player).
    Vector2 scrollDelta;
    bool dragging = false;
    /// False once the pointer moved beyond the drag threshold; a release then is no click.
    bool eligibleForClick = false;
    /// Set by a handler to stop the event from going to the next handler up the tree.
    bool used = false;
};

}  // namespace engine
