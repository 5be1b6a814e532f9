#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Canvas.h"

namespace engine {

/// How a root canvas maps the reference resolution onto the screen. The window letterboxes a
/// 9:16 column, so the canvas is always the reference size; the settings are kept for templates
/// and for the screen adapter, which reads and writes matchWidthOrHeight.
class CanvasScaler : public Behaviour {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };

    const char* TypeName() const override { return "CanvasScaler"; }

    ScaleMode uiScaleMode() const { return scaleMode_; }
    void SetUiScaleMode(ScaleMode m) { scaleMode_ = m; }
    Vector2 referenceResolution() const { return referenceResolution_; }
    void SetReferenceResolution(Vector2 r);
    /// 0 matches the width, 1 the height.
    float matchWidthOrHeight() const { return match_; }
    void SetMatchWidthOrHeight(float m) { match_ = m < 0 ? 0 : (m > 1 ? 1 : m); }

private:
    ScaleMode scaleMode_ = ScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution_ = kReferenceResolution;
    float match_ = 0;
};

}  // namespace engine
