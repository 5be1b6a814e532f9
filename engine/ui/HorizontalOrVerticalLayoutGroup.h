#pragma once

#include "engine/ui/LayoutGroup.h"

namespace engine {

/// Children in a row or a column, `spacing` apart. With childControlWidth/Height the group sets
/// the children's sizes from their min / preferred / flexible sizes; otherwise it keeps their sizes
/// and only places them. childForceExpand makes every child flexible, so extra room is shared
/// out (controlled sizes grow; uncontrolled children are spread out).
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing() const { return spacing_; }
    void SetSpacing(float s);
    bool childForceExpandWidth() const { return forceExpand_[0]; }
    bool childForceExpandHeight() const { return forceExpand_[1]; }
    void SetChildForceExpandWidth(bool v);
    void SetChildForceExpandHeight(bool v);
    bool childControlWidth() const { return control_[0]; }
    bool childControlHeight() const { return control_[1]; }
    void SetChildControlWidth(bool v);
    void SetChildControlHeight(bool v);
    bool childScaleWidth() const { return useScale_[0]; }
    bool childScaleHeight() const { return useScale_[1]; }
    void SetChildScaleWidth(bool v);
    void SetChildScaleHeight(bool v);
    bool reverseArrangement() const { return reverse_; }
    void SetReverseArrangement(bool v);

protected:
    void CalcAlongAxis(int axis, bool isVertical);
    void SetChildrenAlongAxis(int axis, bool isVertical);

private:
    void GetChildSizes(RectTransform* child, int axis, float& min, float& preferred, float& flexible) const;
    float ChildScale(RectTransform* child, int axis) const;

    float spacing_ = 0;
    bool forceExpand_[2] = {true, true};
    bool control_[2] = {true, true};
    bool useScale_[2] = {false, false};
    bool reverse_ = false;
};

}  // namespace engine
