#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Canvas;

/// Base of everything the UI draws (images, texts). Holds the tint colour and whether the
/// event system may hit it.
class Graphic : public Behaviour {
public:
    /// The kind bit KindOf<Graphic> tests.
    static uint32_t Kind() {
        static const uint32_t kind = NewKind();
        return kind;
    }
    Graphic() { AddKind(Kind()); }

    Color color() const { return color_; }
    void SetColor(Color c);
    /// Only raycast targets stop pointers; a decoration with it off lets touches through.
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool value) { raycastTarget_ = value; }

    /// The nearest Canvas above (or on) this object, or null.
    Canvas* canvas() const;
    /// True when the root-space point lies inside this graphic's rectangle (the rectangle of its
    /// transform, whatever its rotation or scale).
    virtual bool ContainsRootPoint(Vector2 rootPoint) const;
    /// A second colour the renderer multiplies in, owned by the control whose target graphic this
    /// is (a pressed button darkens its image this way without touching color()).
    Color tint() const { return tint_; }
    void SetTint(Color c);
    /// color() x tint() with the alpha of every enclosing CanvasGroup applied: what is drawn.
    Color EffectiveColor() const;

    /// Bumped whenever something that changes how this graphic looks changes; the renderer may
    /// cache per version.
    uint32_t graphicVersion() const { return graphicVersion_; }

protected:
    void MarkGraphicDirty() { ++graphicVersion_; }

private:
    Color color_ = Color::white();
    Color tint_ = Color::white();
    bool raycastTarget_ = true;
    uint32_t graphicVersion_ = 0;
};

}  // namespace engine
