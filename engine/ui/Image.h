#pragma once

#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutElementInterface.h"

namespace engine {

struct Sprite;

/// A sprite drawn in its rectangle: stretched (Simple), nine-sliced (Sliced), repeated (Tiled) or
/// partly drawn by fillAmount (Filled). With no sprite it draws a plain rectangle of its colour.
class Image : public Graphic, public ILayoutElement {
public:
    enum class Type { Simple, Sliced, Tiled, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
    /// fillOrigin for Horizontal: Left 0 / Right 1; for Vertical: Bottom 0 / Top 1.
    enum class OriginHorizontal { Left = 0, Right = 1 };
    enum class OriginVertical { Bottom = 0, Top = 1 };

    const char* TypeName() const override { return "Image"; }

    const Sprite* sprite() const { return sprite_; }
    void SetSprite(const Sprite* sprite);
    Type type() const { return type_; }
    void SetType(Type t);
    FillMethod fillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod m);
    int fillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(int origin);
    /// 0 to 1; values outside are clamped.
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount);
    bool fillClockwise() const { return fillClockwise_; }
    void SetFillClockwise(bool value);
    /// Keeps the sprite's aspect inside the rectangle (Simple and Filled).
    bool preserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool value);
    /// Sliced: whether the centre of the nine slices is drawn.
    bool fillCenter() const { return fillCenter_; }
    void SetFillCenter(bool value);

    /// Sizes the rectangle to the sprite's pixel size (nothing without a sprite).
    void SetNativeSize();

    /// The part of the rectangle (local coordinates) the sprite is drawn into for Simple/Filled
    /// with preserveAspect; the whole rectangle otherwise.
    Rect DrawRect() const;
    /// For Filled Horizontal/Vertical: the drawn part of DrawRect() and the matching part of the
    /// sprite as fractions (u0, v0, u1, v1 with v up).
    Rect FilledRect(float uv[4]) const;

    // Layout: the sprite's size.
    float preferredWidth() const override;
    float preferredHeight() const override;
    float minWidth() const override { return 0; }
    float minHeight() const override { return 0; }

private:
    const Sprite* sprite_ = nullptr;
    Type type_ = Type::Simple;
    FillMethod fillMethod_ = FillMethod::Horizontal;
    int fillOrigin_ = 0;
    float fillAmount_ = 1;
    bool fillClockwise_ = true;
    bool preserveAspect_ = false;
    bool fillCenter_ = true;
};

}  // namespace engine
