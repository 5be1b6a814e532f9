#pragma once

#include "engine/core/Math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

/// One finger on the screen during one frame. Positions are canvas pixels of the 1080 x 1920
/// reference, origin at the centre, y up (the platform converts window pixels, letterbox
/// included, before injecting).
struct Touch {
    int fingerId = 0;
    Vector2 position;
    /// Movement since the previous frame.
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
    /// Real seconds since the touch last changed.
    float deltaTime = 0;
    int tapCount = 1;
};

}  // namespace engine
