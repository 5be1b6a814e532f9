#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/LayoutElementInterface.h"
#include "engine/ui/Text.h"

namespace engine {

class RectTransform;

struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
    bool operator==(const RectOffset&) const = default;
};

/// Base of the layout groups: places the active children of its object (those not ignoring
/// layout, in sibling order) inside its rectangle less the padding. Children it places are anchored
/// to the top-left corner of the group. The group also reports the size its children need, so a
/// content size fitter on the same object can fit it to them.
///
/// Rebuilds happen when something marks the layout dirty and, checked each frame, when the set of
/// active children, a child's size or the group's own rectangle changed.
class LayoutGroup : public Behaviour, public ILayoutElement, public ILayoutController {
public:
    const RectOffset& padding() const { return padding_; }
    void SetPadding(RectOffset p);
    TextAnchor childAlignment() const { return childAlignment_; }
    void SetChildAlignment(TextAnchor a);

    float minWidth() const override { return totalMin_[0]; }
    float preferredWidth() const override { return totalPreferred_[0]; }
    float flexibleWidth() const override { return totalFlexible_[0]; }
    float minHeight() const override { return totalMin_[1]; }
    float preferredHeight() const override { return totalPreferred_[1]; }
    float flexibleHeight() const override { return totalFlexible_[1]; }

    bool isLayoutGroup() const override { return true; }
    void CalculateLayoutInputHorizontal() override;

    /// The children placed by the last rebuild.
    const std::vector<RectTransform*>& rectChildren() const { return rectChildren_; }

    /// Marks every active group whose inputs changed since its last rebuild (run each frame).
    static void MarkChangedGroups();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void SetDirty();

    void SetLayoutInputForAxis(float min, float preferred, float flexible, int axis);
    float GetTotalMinSize(int axis) const { return totalMin_[axis]; }
    float GetTotalPreferredSize(int axis) const { return totalPreferred_[axis]; }
    float GetTotalFlexibleSize(int axis) const { return totalFlexible_[axis]; }
    /// Where content of the given size starts along the axis, from the left / top edge.
    float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
    /// 0, 0.5 or 1: where childAlignment puts content along the axis (0 is left / top).
    float GetAlignmentOnAxis(int axis) const;
    /// Anchors the child to the top-left and places it `pos` from the left / top edge (with the
    /// size: also sets its size along the axis).
    void SetChildAlongAxisWithSize(RectTransform* child, int axis, float pos, float size,
                                   float scale = 1) const;
    void PlaceChildAlongAxis(RectTransform* child, int axis, float pos, float scale = 1) const;
    /// Call at the end of the last layout pass: the inputs the next change check compares with.
    void RememberInputs();

    std::vector<RectTransform*> rectChildren_;

private:
    uint64_t Signature() const;
    /// What the signature reads can only change with the tree (children added, moved, activated,
    /// destroyed), the group's own transform or a child's (sizes, scales): their versions.
    struct Inputs {
        uint64_t tree = 0;
        uint64_t own = 0;
        uint64_t children = 0;
        bool operator==(const Inputs&) const = default;
    };
    Inputs InputVersions() const;

    RectOffset padding_;
    TextAnchor childAlignment_ = TextAnchor::UpperLeft;
    float totalMin_[2] = {0, 0}, totalPreferred_[2] = {0, 0}, totalFlexible_[2] = {0, 0};
    uint64_t signature_ = 0;
    /// The versions at the last time the signature was found (or made) equal to `signature_`.
    Inputs unchangedAt_;
};

}  // namespace engine
