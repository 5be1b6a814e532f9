/*
 * Fits the reference canvas into a camera viewport and converts points both ways through one
 * matrix.
 */
#include "engine/render/Letterbox.h"

#include "engine/ui/Canvas.h"

namespace engine {

Letterbox Letterbox::Compute(float outputWidth, float outputHeight, Rect vp) {
    Letterbox l;
    // Camera y counts from the bottom, so y 0 with height 0.5 puts the top edge at 0.5.
    l.viewport = {vp.x * outputWidth, (1 - vp.y - vp.height) * outputHeight, vp.width * outputWidth,
                  vp.height * outputHeight};
    const Vector2 ref = kReferenceResolution;
    if (l.viewport.width <= 0 || l.viewport.height <= 0) {
        l.scale = 0;
        l.column = {l.viewport.x, l.viewport.y, 0, 0};
        return l;
    }
    // The smaller ratio wins: a 1920 x 1080 output gives min(1.78, 0.5625), so the column is 607.5
    // by 1080.
    l.scale = std::min(l.viewport.width / ref.x, l.viewport.height / ref.y);
    float w = ref.x * l.scale, h = ref.y * l.scale;
    l.column = {l.viewport.x + (l.viewport.width - w) / 2, l.viewport.y + (l.viewport.height - h) / 2, w, h};
    return l;
}

Affine Letterbox::CanvasToOutputMatrix() const {
    const Vector2 ref = kReferenceResolution;
    return {scale, 0, 0, -scale, column.x + ref.x / 2 * scale, column.y + ref.y / 2 * scale};
}

Vector2 Letterbox::CanvasToOutput(Vector2 canvas) const {
    return CanvasToOutputMatrix().Apply(canvas);
}

Vector2 Letterbox::OutputToCanvas(Vector2 output) const {
    return CanvasToOutputMatrix().Inverse().Apply(output);
}

}  // namespace engine
