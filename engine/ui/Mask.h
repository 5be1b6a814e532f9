#pragma once

#include "engine/core/Component.h"

namespace engine {

/// Clips everything below its object to its object's rectangle (the axis-aligned bounds of it in
/// root space), for drawing and for pointers alike: a button scrolled out of a viewport cannot be
/// pressed. The object's own graphic is drawn unless showMaskGraphic is off.
class Mask : public Behaviour {
public:
    /// The kind bit KindOf<Mask> tests.
    static uint32_t Kind() {
        static const uint32_t kind = NewKind();
        return kind;
    }
    Mask() { AddKind(Kind()); }

    const char* TypeName() const override { return "Mask"; }
    bool showMaskGraphic() const { return showMaskGraphic_; }
    void SetShowMaskGraphic(bool v) { showMaskGraphic_ = v; }

private:
    bool showMaskGraphic_ = true;
};

}  // namespace engine
