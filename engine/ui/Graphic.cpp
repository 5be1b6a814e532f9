/*
 * Setters that bump the graphic's version only on a real change, with the hit test and final
 * colour worked out afresh on each call.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

void Graphic::SetColor(Color c) {
    if (c == color_) {
        return;
    }
    color_ = c;
    MarkGraphicDirty();
}

void Graphic::SetTint(Color c) {
    if (c == tint_) {
        return;
    }
    tint_ = c;
    MarkGraphicDirty();
}

Canvas* Graphic::canvas() const {
    return gameObject() ? gameObject()->GetComponentInParent<Canvas>() : nullptr;
}

bool Graphic::ContainsRootPoint(Vector2 rootPoint) const {
    RectTransform* rt = transform();
    if (!rt) {
        return false;
    }
    Affine m = rt->LocalToRoot();
    if (m.Determinant() == 0) {
        return false;  // squashed flat (a card mid-flip): nothing to touch
    }
    // The inverse brings the point into local space, where the rectangle is axis-aligned, so
    // rotation and scale need no separate handling.
    return rt->rect().Contains(m.Inverse().Apply(rootPoint));
}

Color Graphic::EffectiveColor() const {
    Color c = color_ * tint_;
    c.a *= CanvasGroup::EffectiveAlpha(gameObject());
    return c;
}

}  // namespace engine
