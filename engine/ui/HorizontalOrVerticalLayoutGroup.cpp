/*
 * Lays children out in a line, with one implementation for rows and columns: isVertical names the
 * line's direction and axis the dimension being worked on. CalcAlongAxis adds sizes up along the
 * line and takes the largest across it, then stores the totals. SetChildrenAlongAxis reads those
 * totals back to share out the room, so it must run after CalcAlongAxis for the same axis. Both
 * get each child's sizes from GetChildSizes and ChildScale, which keeps measuring and placing in
 * agreement.
 */
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/LayoutUtility.h"

namespace engine {

void HorizontalOrVerticalLayoutGroup::SetSpacing(float s) {
    spacing_ = s;
    SetDirty();
}
void HorizontalOrVerticalLayoutGroup::SetChildForceExpandWidth(bool v) {
    forceExpand_[0] = v;
    SetDirty();
}
void HorizontalOrVerticalLayoutGroup::SetChildForceExpandHeight(bool v) {
    forceExpand_[1] = v;
    SetDirty();
}
void HorizontalOrVerticalLayoutGroup::SetChildControlWidth(bool v) {
    control_[0] = v;
    SetDirty();
}
void HorizontalOrVerticalLayoutGroup::SetChildControlHeight(bool v) {
    control_[1] = v;
    SetDirty();
}
void HorizontalOrVerticalLayoutGroup::SetChildScaleWidth(bool v) {
    useScale_[0] = v;
    SetDirty();
}
void HorizontalOrVerticalLayoutGroup::SetChildScaleHeight(bool v) {
    useScale_[1] = v;
    SetDirty();
}
void HorizontalOrVerticalLayoutGroup::SetReverseArrangement(bool v) {
    reverse_ = v;
    SetDirty();
}

float HorizontalOrVerticalLayoutGroup::ChildScale(RectTransform* child, int axis) const {
    if (!useScale_[axis]) {
        return 1;
    }
    Vector3 s = child->localScale();
    return axis == 0 ? s.x : s.y;
}

void HorizontalOrVerticalLayoutGroup::GetChildSizes(RectTransform* child, int axis, float& min,
                                                    float& preferred, float& flexible) const {
    // An uncontrolled child reports its current size as both min and preferred, so it is never
    // planned smaller than it is.
    if (!control_[axis]) {
        Vector2 sd = child->sizeDelta();
        min = axis == 0 ? sd.x : sd.y;
        preferred = min;
        flexible = 0;
    } else {
        min = LayoutUtility::GetMinSize(child, axis);
        preferred = LayoutUtility::GetPreferredSize(child, axis);
        flexible = LayoutUtility::GetFlexibleSize(child, axis);
    }
    // Raises flexible to at least 1; a child that already asks for 3 keeps its larger share.
    if (forceExpand_[axis]) {
        flexible = std::max(flexible, 1.f);
    }
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
    float combinedPadding = static_cast<float>(axis == 0 ? padding().horizontal() : padding().vertical());
    float totalMin = combinedPadding, totalPreferred = combinedPadding, totalFlexible = 0;
    // True when axis runs across the line: the height of a row or the width of a column.
    bool alongOtherAxis = isVertical ^ (axis == 1);
    for (RectTransform* child : rectChildren_) {
        float min, preferred, flexible;
        GetChildSizes(child, axis, min, preferred, flexible);
        float scale = ChildScale(child, axis);
        min *= scale;
        preferred *= scale;
        flexible *= scale;
        if (alongOtherAxis) {
            totalMin = std::max(min + combinedPadding, totalMin);
            totalPreferred = std::max(preferred + combinedPadding, totalPreferred);
            totalFlexible = std::max(flexible, totalFlexible);
        } else {
            totalMin += min + spacing_;
            totalPreferred += preferred + spacing_;
            totalFlexible += flexible;
        }
    }
    // n children have n - 1 gaps. Preferred sizes 50 and 80 with spacing 10 and padding 20 give 20
    // + 60 + 90 - 10 = 160. An empty group keeps just its padding.
    if (!alongOtherAxis && !rectChildren_.empty()) {
        totalMin -= spacing_;
        totalPreferred -= spacing_;
    }
    // Preferred must not fall below min, as SetChildrenAlongAxis interpolates from one to the
    // other.
    totalPreferred = std::max(totalMin, totalPreferred);
    SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
    Vector2 own = transform()->rect().size();
    float size = axis == 0 ? own.x : own.y;
    float alignment = GetAlignmentOnAxis(axis);
    bool alongOtherAxis = isVertical ^ (axis == 1);
    size_t count = rectChildren_.size();
    // Reversing changes only the order of placement; the totals don't depend on it.
    auto childAt = [&](size_t i) { return rectChildren_[reverse_ ? count - 1 - i : i]; };

    if (alongOtherAxis) {
        float innerSize =
            size - static_cast<float>(axis == 0 ? padding().horizontal() : padding().vertical());
        for (size_t i = 0; i < count; ++i) {
            RectTransform* child = childAt(i);
            float min, preferred, flexible;
            GetChildSizes(child, axis, min, preferred, flexible);
            float scale = ChildScale(child, axis);
            // The child fills the inner size if flexible, otherwise stops at its preferred size,
            // and never goes below min. For inner 200, min 50 and preferred 120 that is 120, or
            // 200 when flexible. The inner max keeps the clamp's bounds in order when min is the
            // larger.
            float required = std::clamp(innerSize, min, std::max(min, flexible > 0 ? size : preferred));
            float start = GetStartOffset(axis, required * scale);
            if (control_[axis]) {
                SetChildAlongAxisWithSize(child, axis, start, required, scale);
            } else {
                Vector2 sd = child->sizeDelta();
                // The child keeps its size and is aligned inside the room planned for it: 120 wide
                // in 200 at alignment 0.5 moves it by 40.
                float offsetInCell = (required - (axis == 0 ? sd.x : sd.y)) * alignment;
                PlaceChildAlongAxis(child, axis, start + offsetInCell, scale);
            }
        }
        return;
    }

    float pos = static_cast<float>(axis == 0 ? padding().left : padding().top);
    float flexibleMultiplier = 0;
    float surplus = size - GetTotalPreferredSize(axis);
    if (surplus > 0) {
        // No child takes the surplus, so the whole line is aligned as one block. The stored total
        // includes padding, which is removed to get the block's own length.
        if (GetTotalFlexibleSize(axis) == 0) {
            pos = GetStartOffset(
                axis, GetTotalPreferredSize(axis) -
                          static_cast<float>(axis == 0 ? padding().horizontal() : padding().vertical()));
        } else if (GetTotalFlexibleSize(axis) > 0) {
            // Surplus per unit of flexible size: 120 spare over a total of 3 gives 40, so a child
            // with flexible 2 grows by 80.
            flexibleMultiplier = surplus / GetTotalFlexibleSize(axis);
        }
    }
    // How far the children get from min towards preferred. With totals 100 and 300, a size of 150
    // gives 0.25, and a child of min 40 and preferred 120 gets 60. Below the total min it stays 0
    // and the line overflows. Equal totals are skipped to avoid dividing by zero.
    float minMaxLerp = 0;
    if (GetTotalMinSize(axis) != GetTotalPreferredSize(axis)) {
        minMaxLerp = std::clamp(
            (size - GetTotalMinSize(axis)) / (GetTotalPreferredSize(axis) - GetTotalMinSize(axis)), 0.f, 1.f);
    }
    for (size_t i = 0; i < count; ++i) {
        RectTransform* child = childAt(i);
        float min, preferred, flexible;
        GetChildSizes(child, axis, min, preferred, flexible);
        float scale = ChildScale(child, axis);
        float childSize = min + (preferred - min) * minMaxLerp + flexible * flexibleMultiplier;
        if (control_[axis]) {
            SetChildAlongAxisWithSize(child, axis, pos, childSize, scale);
        } else {
            Vector2 sd = child->sizeDelta();
            float offsetInCell = (childSize - (axis == 0 ? sd.x : sd.y)) * alignment;
            PlaceChildAlongAxis(child, axis, pos + offsetInCell, scale);
        }
        // Advances by the planned size rather than the child's own, which is what spreads
        // uncontrolled children out.
        pos += childSize * scale + spacing_;
    }
}

}  // namespace engine
