/*
 * Answers point and ray queries by scanning the active box colliders one by one. Eligible drops
 * dead, disabled or masked-out boxes, then a point test or Entry decides whether a box is hit.
 * Later settles which of several candidates wins, so the result doesn't depend on the order of the
 * collider list.
 */
#include "engine/physics/Physics2D.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/HierarchyOrder.h"
#include "engine/physics/BoxCollider2D.h"

namespace engine {

namespace {

bool Eligible(const BoxCollider2D* c, int mask) {
    if (!c->IsAlive() || !c->isActiveAndEnabled()) {
        return false;
    }
    return LayerMask{mask}.Contains(c->gameObject()->layer());
}

/// True when `a` comes after `b` in depth-first hierarchy order.
bool Later(const BoxCollider2D* a, const BoxCollider2D* b) {
    // Scratch paths kept between calls to reuse their storage, so calls must not overlap on
    // different threads.
    static std::vector<int> pa, pb;
    // Boxes on one object share a hierarchy path, so their order in the component list decides.
    if (a->gameObject() == b->gameObject()) {
        const auto& comps = a->gameObject()->components();
        auto ia = std::find_if(comps.begin(), comps.end(), [&](const auto& c) { return c.get() == a; });
        auto ib = std::find_if(comps.begin(), comps.end(), [&](const auto& c) { return c.get() == b; });
        return ia > ib;
    }
    HierarchyPath(a->gameObject(), pa);
    HierarchyPath(b->gameObject(), pb);
    // A parent is a prefix of its children's paths, and comes first.
    return pa > pb;
}

/// Where a ray enters the box (a parameter along the ray, in world units), or -1.
float Entry(const BoxCollider2D& c, Vector2 origin, Vector2 dir, float maxDistance) {
    Affine m = c.transform()->LocalToRoot();
    if (m.Determinant() == 0) {
        return -1;
    }
    // Moves the ray into the box's local space, where the box is axis-aligned even if the object
    // is rotated. The direction is not normalised again, so t still measures world units.
    Affine inv = m.Inverse();
    Vector2 o = inv.Apply(origin * kPixelsPerUnit);
    Vector2 d = inv.ApplyVector(dir * kPixelsPerUnit);
    Vector2 centre = c.offset() * kPixelsPerUnit;
    Vector2 half = c.size() * (kPixelsPerUnit * 0.5f);
    half = {std::abs(half.x), std::abs(half.y)};
    float t0 = 0, t1 = maxDistance;
    // Narrows [t0, t1] to the stretch inside the box on both axes. With oa = -300, h = 50 and da =
    // 100, the x axis gives 2.5 to 3.5. An origin inside the box leaves t0 at 0.
    for (int a = 0; a < 2; ++a) {
        float oa = a == 0 ? o.x - centre.x : o.y - centre.y;
        float da = a == 0 ? d.x : d.y;
        float h = a == 0 ? half.x : half.y;
        // A ray parallel to this axis's edges can't be divided by da; it misses or leaves the
        // range unchanged.
        if (da == 0) {
            if (std::abs(oa) > h) {
                return -1;
            }
            continue;
        }
        float ta = (-h - oa) / da, tb = (h - oa) / da;
        if (ta > tb) {
            std::swap(ta, tb);
        }
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) {
            return -1;
        }
    }
    return t0;
}

}  // namespace

RectTransform* RaycastHit2D::transform() const {
    return collider ? collider->transform() : nullptr;
}

BoxCollider2D* Physics2D::OverlapPoint(Vector2 worldPoint, int layerMask) {
    BoxCollider2D* best = nullptr;
    for (BoxCollider2D* c : BoxCollider2D::ActiveColliders()) {
        if (!Eligible(c, layerMask) || !c->OverlapPoint(worldPoint)) {
            continue;
        }
        if (!best || Later(c, best)) {
            best = c;
        }
    }
    return best;
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int layerMask) {
    RaycastHit2D hit;
    float len = direction.Length();
    // Also keeps the division by len below from dividing by zero. The hit's distance stays 0.
    if (len == 0 || distance <= 0) {
        hit.collider = OverlapPoint(origin, layerMask);
        hit.point = origin;
        return hit;
    }
    Vector2 dir = direction / len;
    float bestT = 0;
    for (BoxCollider2D* c : BoxCollider2D::ActiveColliders()) {
        if (!Eligible(c, layerMask)) {
            continue;
        }
        float t = Entry(*c, origin, dir, distance);
        if (t < 0) {
            continue;
        }
        // Entries within 1e-6 of each other count as a tie, so rounding doesn't override the
        // hierarchy order.
        if (!hit.collider || t < bestT - 1e-6f || (std::abs(t - bestT) <= 1e-6f && Later(c, hit.collider))) {
            hit.collider = c;
            bestT = t;
        }
    }
    if (hit.collider) {
        hit.distance = bestT;
        hit.point = origin + dir * bestT;
    }
    return hit;
}

}  // namespace engine
