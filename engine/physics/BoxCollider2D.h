#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

/// A touch box: a rectangle of `size` world units (canvas pixels / 100) centred `offset` world
/// units from its object's pivot, turning and scaling with the object. Found by
/// Physics2D::OverlapPoint on its object's layer while enabled on an active object.
class BoxCollider2D : public Behaviour {
public:
    const char* TypeName() const override { return "BoxCollider2D"; }

    Vector2 size() const { return size_; }
    void SetSize(Vector2 s) { size_ = s; }
    Vector2 offset() const { return offset_; }
    void SetOffset(Vector2 o) { offset_ = o; }
    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool v) { isTrigger_ = v; }

    /// Whether the world point lies in the box (ignores enabled and layer).
    bool OverlapPoint(Vector2 worldPoint) const;

    /// Every enabled collider on an active object, in no particular order.
    static const std::vector<BoxCollider2D*>& ActiveColliders();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Vector2 size_{1, 1};
    Vector2 offset_{0, 0};
    bool isTrigger_ = false;
};

}  // namespace engine
