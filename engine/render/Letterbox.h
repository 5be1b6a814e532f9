#pragma once

#include "engine/core/Math.h"

namespace engine {

/// Where the 1080 x 1920 reference canvas lands in an output of some pixel size: the largest 9:16
/// rectangle inside the camera's viewport, centred, with everything around it left black.
/// Output pixels count from the top-left corner, y down; canvas pixels from the canvas centre, y up.
struct Letterbox {
    /// The camera's viewport in output pixels (top-left origin).
    Rect viewport;
    /// The canvas column in output pixels (top-left origin).
    Rect column;
    /// Output pixels per canvas pixel.
    float scale = 1;

    /// `normalizedViewport` is a camera rectangle: fractions of the output, y from the bottom.
    static Letterbox Compute(float outputWidth, float outputHeight, Rect normalizedViewport = {0, 0, 1, 1});

    Vector2 CanvasToOutput(Vector2 canvas) const;
    Vector2 OutputToCanvas(Vector2 output) const;
    /// CanvasToOutput as a matrix, for transforming whole quads.
    Affine CanvasToOutputMatrix() const;
};

}  // namespace engine
