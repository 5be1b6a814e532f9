#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

/// The view of a scene. Screen points are canvas pixels of the reference canvas (origin at the
/// centre, y up), the same space as touch positions; world space is canvas space / 100, so with
/// the camera object at the origin a touch at (540, 0) is the world point (5.4, 0). The viewport
/// rectangle (fractions of the window) is where the renderer draws; the window letterboxes the
/// 9:16 canvas on its own, so templates leave it at (0, 0, 1, 1).
class Camera : public Behaviour {
public:
    const char* TypeName() const override { return "Camera"; }

    /// The first enabled camera on an active object tagged "MainCamera", else any enabled camera,
    /// else null.
    static Camera* main();

    Rect rect() const { return rect_; }
    void SetRect(Rect r) { rect_ = r; }
    Color backgroundColor() const { return backgroundColor_; }
    void SetBackgroundColor(Color c) { backgroundColor_ = c; }
    /// Half the view's height in world units (9.6 shows the 1920-pixel canvas).
    float orthographicSize() const { return orthographicSize_; }
    void SetOrthographicSize(float s) { orthographicSize_ = s; }

    /// Canvas pixels to world units, relative to this camera's position.
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;

    /// The same with a camera at the origin (what a scene without a camera sees).
    static Vector2 CanvasToWorld(Vector2 canvasPixels) { return canvasPixels / kPixelsPerUnit; }
    static Vector2 WorldToCanvas(Vector2 world) { return world * kPixelsPerUnit; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Rect rect_{0, 0, 1, 1};
    Color backgroundColor_ = Color::black();
    float orthographicSize_ = 9.6f;
};

}  // namespace engine
