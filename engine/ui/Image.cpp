/*
 * Holds an image's sprite and drawing settings and works out the rectangle and texture range to
 * draw. DrawRect fits the transform's rectangle to the sprite's aspect where asked, and FilledRect
 * then crops that result by the fill amount. The setters mark the graphic dirty so that its
 * version follows the settings.
 */
#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/resource/Sprite.h"

namespace engine {

void Image::SetSprite(const Sprite* sprite) {
    if (sprite_ == sprite) {
        return;
    }
    sprite_ = sprite;
    MarkGraphicDirty();
}

void Image::SetType(Type t) {
    type_ = t;
    MarkGraphicDirty();
}

void Image::SetFillMethod(FillMethod m) {
    fillMethod_ = m;
    MarkGraphicDirty();
}

void Image::SetFillOrigin(int origin) {
    fillOrigin_ = origin;
    MarkGraphicDirty();
}

void Image::SetFillAmount(float amount) {
    // Clamped before comparing, so setting 1.5 on a full image counts as no change.
    amount = std::clamp(amount, 0.f, 1.f);
    if (amount == fillAmount_) {
        return;
    }
    fillAmount_ = amount;
    MarkGraphicDirty();
}

void Image::SetFillClockwise(bool value) {
    fillClockwise_ = value;
    MarkGraphicDirty();
}

void Image::SetPreserveAspect(bool value) {
    preserveAspect_ = value;
    MarkGraphicDirty();
}

void Image::SetFillCenter(bool value) {
    fillCenter_ = value;
    MarkGraphicDirty();
}

void Image::SetNativeSize() {
    if (!sprite_ || !transform()) {
        return;
    }
    RectTransform* rt = transform();
    // The anchors are joined first so that sizeDelta means the actual size, not a difference from
    // the anchored area.
    rt->SetAnchorMax(rt->anchorMin());
    rt->SetSizeDelta(sprite_->size());
    MarkGraphicDirty();
}

Rect Image::DrawRect() const {
    Rect r = transform() ? transform()->rect() : Rect{};
    bool keepsAspect = preserveAspect_ && (type_ == Type::Simple || type_ == Type::Filled);
    // Without positive sizes the ratios below would be meaningless or divide by zero.
    if (!keepsAspect || !sprite_ || sprite_->rect.width <= 0 || sprite_->rect.height <= 0 || r.height <= 0) {
        return r;
    }
    float spriteRatio = sprite_->rect.width / sprite_->rect.height;
    float rectRatio = r.width / r.height;
    Vector2 pivot = transform()->pivot();
    // Shrinks the side that is too long and splits the freed room by the pivot. A 200x100
    // rectangle with a square sprite becomes 100 wide, and a pivot of 0.5 moves x by 50.
    if (rectRatio > spriteRatio) {
        float old = r.width;
        r.width = r.height * spriteRatio;
        r.x += (old - r.width) * pivot.x;
    } else {
        float old = r.height;
        r.height = r.width / spriteRatio;
        r.y += (old - r.height) * pivot.y;
    }
    return r;
}

// uv receives left, bottom, right and top as fractions of the sprite. Rectangle and uv are cut by
// the same share, so the picture is cropped, not squeezed: width 200 filled 0.25 from the right
// gives width 50, x moved by 150 and u from 0.75 to 1.
Rect Image::FilledRect(float uv[4]) const {
    Rect r = DrawRect();
    uv[0] = 0;
    uv[1] = 0;
    uv[2] = 1;
    uv[3] = 1;
    if (type_ != Type::Filled) {
        return r;
    }
    float a = fillAmount_;
    if (fillMethod_ == FillMethod::Horizontal) {
        float w = r.width * a;
        if (fillOrigin_ == static_cast<int>(OriginHorizontal::Right)) {
            r.x += r.width - w;
            uv[0] = 1 - a;
        } else {
            uv[2] = a;
        }
        r.width = w;
    } else if (fillMethod_ == FillMethod::Vertical) {
        float h = r.height * a;
        if (fillOrigin_ == static_cast<int>(OriginVertical::Top)) {
            r.y += r.height - h;
            uv[1] = 1 - a;
        } else {
            uv[3] = a;
        }
        r.height = h;
    }
    return r;
}

float Image::preferredWidth() const {
    return sprite_ ? sprite_->rect.width : 0;
}

float Image::preferredHeight() const {
    return sprite_ ? sprite_->rect.height : 0;
}

}  // namespace engine
