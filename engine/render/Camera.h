#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

/// The scene's view onto the canvases. Its viewport (fractions of the window, y from the bottom)
/// bounds where the 9:16 canvas column is drawn; the column is cleared to the background colour and
/// the rest of the window is black.
class Camera : public Behaviour {
public:
    const char* TypeName() const override { return "Camera"; }

    Rect rect() const { return rect_; }
    void SetRect(Rect r) { rect_ = r; }
    Color backgroundColor() const { return backgroundColor_; }
    void SetBackgroundColor(Color c) { backgroundColor_ = c; }

    /// The camera tagged "MainCamera", else the first enabled one; null when there is none.
    static Camera* main();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Rect rect_{0, 0, 1, 1};
    Color backgroundColor_ = Color::black();
};

}  // namespace engine
