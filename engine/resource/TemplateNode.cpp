/*
 * Carries a template's transform values with a bit mask of those actually given. Merge lays one
 * rect over another, and ApplyTo writes just the marked fields, so the target keeps its own value
 * for the rest. The node helpers search one node's components and count a subtree.
 */
#include "engine/resource/TemplateNode.h"

#include "engine/core/RectTransform.h"

namespace engine {

void TemplateRect::Merge(const TemplateRect& over) {
    if (over.set & AnchorMin) {
        anchorMin = over.anchorMin;
    }
    if (over.set & AnchorMax) {
        anchorMax = over.anchorMax;
    }
    if (over.set & Pivot) {
        pivot = over.pivot;
    }
    if (over.set & AnchoredPosition) {
        anchoredPosition = over.anchoredPosition;
    }
    if (over.set & SizeDelta) {
        sizeDelta = over.sizeDelta;
    }
    if (over.set & Rotation) {
        rotation = over.rotation;
    }
    if (over.set & Scale) {
        scale = over.scale;
    }
    // Bits add up: AnchorMin and Pivot (5) merged with Pivot and Scale (68) give 69.
    set |= over.set;
}

void TemplateRect::ApplyTo(RectTransform& rect) const {
    if (set & AnchorMin) {
        rect.SetAnchorMin(anchorMin);
    }
    if (set & AnchorMax) {
        rect.SetAnchorMax(anchorMax);
    }
    if (set & Pivot) {
        rect.SetPivot(pivot);
    }
    if (set & SizeDelta) {
        rect.SetSizeDelta(sizeDelta);
    }
    if (set & AnchoredPosition) {
        rect.SetAnchoredPosition(anchoredPosition);
    }
    if (set & Rotation) {
        rect.SetLocalEulerAngles(rotation);
    }
    if (set & Scale) {
        rect.SetLocalScale(scale);
    }
}

// Looks at this node alone, not at its children.
bool TemplateNode::HasComponent(std::string_view type) const {
    for (const TemplateComponent& c : components) {
        if (c.type == type) {
            return true;
        }
    }
    return false;
}

// A root with two leaf children gives 1 + 1 + 1 = 3; inactive nodes count too.
int TemplateNode::CountObjects() const {
    int count = 1;
    for (const TemplateNode& child : children) {
        count += child.CountObjects();
    }
    return count;
}

}  // namespace engine
