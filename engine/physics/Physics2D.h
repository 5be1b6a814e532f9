#pragma once

#include "engine/core/Math.h"
#include "engine/physics/Layers.h"

namespace engine {

class BoxCollider2D;
class RectTransform;

/// What a point query or ray found.
struct RaycastHit2D {
    BoxCollider2D* collider = nullptr;
    Vector2 point;  // world units
    float distance = 0;

    RectTransform* transform() const;
    explicit operator bool() const { return collider != nullptr; }
};

/// Queries against the enabled touch boxes of active objects.
class Physics2D {
public:
    /// The box containing the world point on one of the mask's layers. When several do, the one
    /// drawn last wins: the latest in hierarchy order (persistent roots first, then scene roots,
    /// depth first, parents before children, earlier siblings first).
    static BoxCollider2D* OverlapPoint(Vector2 worldPoint, int layerMask = LayerMask::kEverything);
    /// A ray from `origin` along `direction` up to `distance` world units. A zero direction or
    /// distance is the point query at `origin`. Otherwise the nearest box the ray enters wins
    /// (ties as for OverlapPoint).
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance = 1e30f,
                                int layerMask = LayerMask::kEverything);
};

}  // namespace engine
