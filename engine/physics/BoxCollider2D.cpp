/*
 * Tests a world point against a turned or scaled box by moving the point into the box's own space,
 * and keeps the shared list that enabling and disabling colliders fills and empties.
 */
#include "engine/physics/BoxCollider2D.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"

namespace engine {

namespace {

std::vector<BoxCollider2D*>& activeList() {
    static std::vector<BoxCollider2D*> list;
    return list;
}

}  // namespace

bool BoxCollider2D::OverlapPoint(Vector2 worldPoint) const {
    RectTransform* rt = transform();
    if (!rt) {
        return false;
    }
    Affine m = rt->LocalToRoot();
    // A zero scale on an axis leaves no inverse, so such a box contains no point.
    if (m.Determinant() == 0) {
        return false;
    }
    // Local units are canvas pixels; the box is given in world units.
    Vector2 local = m.Inverse().Apply(worldPoint * kPixelsPerUnit);
    Vector2 centre = offset_ * kPixelsPerUnit;
    Vector2 half = size_ * (kPixelsPerUnit * 0.5f);
    // Points on the edge count as inside, and a negative size acts like its positive value.
    return std::abs(local.x - centre.x) <= std::abs(half.x) &&
           std::abs(local.y - centre.y) <= std::abs(half.y);
}

void BoxCollider2D::OnEnable() {
    activeList().push_back(this);
}

void BoxCollider2D::OnDisable() {
    std::erase(activeList(), this);
}

const std::vector<BoxCollider2D*>& BoxCollider2D::ActiveColliders() {
    return activeList();
}

}  // namespace engine
