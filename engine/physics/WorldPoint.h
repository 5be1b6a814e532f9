#pragma once

#include "engine/core/Math.h"

namespace engine {

// Screen points are canvas pixels of the 1080 x 1920 reference (origin at the centre, y up), the
// space touch positions come in; world space is canvas space / 100 with the view centred on the
// world origin. So a touch at (540, -960) is the world point (5.4, -9.6).

constexpr Vector2 ScreenToWorldPoint(Vector2 canvasPixels) {
    return canvasPixels / kPixelsPerUnit;
}

constexpr Vector2 WorldToScreenPoint(Vector2 world) {
    return world * kPixelsPerUnit;
}

}  // namespace engine
