/*
 * Gathers the children to lay out, turns alignment and padding into positions, and writes anchors,
 * sizes and positions to the children. It also finds groups that need a rebuild without being
 * told: each frame MarkChangedGroups compares cheap version counters and, only if those moved, a
 * hash of the real inputs. That check relies on RememberInputs being called when a layout has
 * finished.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <cstring>

#include "engine/core/GameObject.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/LayoutUtility.h"

namespace engine {

namespace {

std::vector<LayoutGroup*>& activeGroups() {
    static std::vector<LayoutGroup*> list;
    return list;
}

void Mix(uint64_t& h, const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) {
        h = (h ^ p[i]) * 1099511628211ull;
    }
}

// Hashes the raw bytes of the value, so T must be plain data without padding bytes; a pointer
// counts by its address.
template <class T>
void Mix(uint64_t& h, const T& v) {
    Mix(h, &v, sizeof v);
}

float Axis(Vector2 v, int axis) {
    return axis == 0 ? v.x : v.y;
}

void SetAxis(Vector2& v, int axis, float value) {
    (axis == 0 ? v.x : v.y) = value;
}

}  // namespace

void LayoutGroup::SetPadding(RectOffset p) {
    padding_ = p;
    SetDirty();
}

void LayoutGroup::SetChildAlignment(TextAnchor a) {
    childAlignment_ = a;
    SetDirty();
}

void LayoutGroup::OnEnable() {
    activeGroups().push_back(this);
    SetDirty();
}

void LayoutGroup::OnDisable() {
    std::erase(activeGroups(), this);
    // The parent chain may have been sized by this group.
    if (transform() && transform()->parent()) {
        LayoutRebuilder::MarkLayoutForRebuild(transform()->parent());
    }
}

void LayoutGroup::SetDirty() {
    if (transform() && isActiveAndEnabled()) {
        LayoutRebuilder::MarkLayoutForRebuild(transform());
    }
}

// Refills the list from scratch in sibling order. It must run before the children are placed,
// since the raw pointers are only as fresh as this pass.
void LayoutGroup::CalculateLayoutInputHorizontal() {
    rectChildren_.clear();
    for (const auto& child : gameObject()->children()) {
        if (!child->IsAlive() || !child->activeInHierarchy() ||
            LayoutUtility::IgnoresLayout(child->transform())) {
            continue;
        }
        rectChildren_.push_back(child->transform());
    }
}

void LayoutGroup::SetLayoutInputForAxis(float min, float preferred, float flexible, int axis) {
    totalMin_[axis] = min;
    totalPreferred_[axis] = preferred;
    totalFlexible_[axis] = flexible;
}

// Relies on the TextAnchor values running row by row, three to a row. Value 5 gives 5 % 3 = 2, so
// 1 across, and 5 / 3 = 1, so 0.5 down.
float LayoutGroup::GetAlignmentOnAxis(int axis) const {
    int a = static_cast<int>(childAlignment_);
    return axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
}

// With width 200, padding 10 on both sides, content 100 and centre alignment, the surplus is 80
// and the start is 10 + 40 = 50. Content that is too large gives a negative surplus, so centred or
// far-edge content moves back past the padding.
float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
    float required = requiredSpaceWithoutPadding +
                     static_cast<float>(axis == 0 ? padding_.horizontal() : padding_.vertical());
    float available = Axis(transform()->rect().size(), axis);
    float surplus = available - required;
    return static_cast<float>(axis == 0 ? padding_.left : padding_.top) + surplus * GetAlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxisWithSize(RectTransform* child, int axis, float pos, float size,
                                            float scale) const {
    if (!child) {
        return;
    }
    Vector2 sd = child->sizeDelta();
    // Setters are called only on a difference, so a child that already fits is left untouched.
    if (Axis(sd, axis) != size || Axis(child->anchorMin(), axis) != (axis == 0 ? 0.f : 1.f)) {
        // Anchors first: the size below is then simply the size.
        Vector2 amin = child->anchorMin(), amax = child->anchorMax();
        SetAxis(amin, axis, axis == 0 ? 0.f : 1.f);
        SetAxis(amax, axis, axis == 0 ? 0.f : 1.f);
        if (amin != child->anchorMin()) {
            child->SetAnchorMin(amin);
        }
        if (amax != child->anchorMax()) {
            child->SetAnchorMax(amax);
        }
        SetAxis(sd, axis, size);
        child->SetSizeDelta(sd);
    }
    PlaceChildAlongAxis(child, axis, pos, scale);
}

void LayoutGroup::PlaceChildAlongAxis(RectTransform* child, int axis, float pos, float scale) const {
    if (!child) {
        return;
    }
    Vector2 amin = child->anchorMin(), amax = child->anchorMax();
    SetAxis(amin, axis, axis == 0 ? 0.f : 1.f);
    SetAxis(amax, axis, axis == 0 ? 0.f : 1.f);
    if (amin != child->anchorMin()) {
        child->SetAnchorMin(amin);
    }
    if (amax != child->anchorMax()) {
        child->SetAnchorMax(amax);
    }
    float size = Axis(child->sizeDelta(), axis);
    float pivot = Axis(child->pivot(), axis);
    Vector2 ap = child->anchoredPosition();
    // Converts an edge distance to a pivot position. The child is anchored at the top and y points
    // up, so vertical values are negative and use the part above the pivot. With pos 10, size 40,
    // pivot 0.5 and scale 1, x is 30 and y is -30.
    float value = axis == 0 ? pos + size * pivot * scale : -pos - size * (1 - pivot) * scale;
    if (Axis(ap, axis) != value) {
        SetAxis(ap, axis, value);
        child->SetAnchoredPosition(ap);
    }
}

// Child positions are left out, so moving a child does not by itself ask for a new layout. An
// inactive child adds only its address and its inactive state, so switching it on or off changes
// the hash.
uint64_t LayoutGroup::Signature() const {
    uint64_t h = 1469598103934665603ull;
    Rect own = transform()->rect();
    Mix(h, own);
    for (const auto& child : gameObject()->children()) {
        const GameObject* c = child.get();
        Mix(h, c);
        bool active = c->activeInHierarchy() && c->IsAlive();
        Mix(h, active);
        if (active) {
            Mix(h, c->transform()->sizeDelta());
            Vector3 s = c->transform()->localScale();
            Mix(h, s);
        }
    }
    return h;
}

LayoutGroup::Inputs LayoutGroup::InputVersions() const {
    Inputs v{Object::TreeVersion(), transform()->version(), 0};
    for (const auto& child : gameObject()->children()) {
        // Versions only grow, so a sum of them changes whenever one of them does.
        v.children += child->transform()->version();
    }
    return v;
}

// Must follow the final writes to the children: their sizes are part of the signature, and an
// earlier snapshot would make the group's own work look like a change.
void LayoutGroup::RememberInputs() {
    signature_ = Signature();
    unchangedAt_ = InputVersions();
}

void LayoutGroup::MarkChangedGroups() {
    auto& groups = activeGroups();
    for (size_t i = 0; i < groups.size(); ++i) {
        LayoutGroup* g = groups[i];
        if (!g->IsAlive()) {
            continue;
        }
        const Inputs now = g->InputVersions();
        if (now == g->unchangedAt_) {
            continue;  // nothing the signature reads has moved since it last matched
        }
        // On a mismatch unchangedAt_ stays old, so the group is checked and marked again each
        // frame until RememberInputs runs.
        if (g->Signature() != g->signature_) {
            LayoutRebuilder::MarkLayoutForRebuild(g->transform());
        } else {
            // The versions moved but the hashed values did not; storing them spares the hash next
            // frame.
            g->unchangedAt_ = now;
        }
    }
}

}  // namespace engine
