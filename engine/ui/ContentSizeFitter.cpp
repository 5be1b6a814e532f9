/*
 * Resizes its object to the min or preferred size LayoutUtility reports, one axis per layout call,
 * and marks the layout for rebuild when a fit mode changes or the component is switched on or off.
 */
#include "engine/ui/ContentSizeFitter.h"

#include "engine/core/GameObject.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/LayoutUtility.h"

namespace engine {

void ContentSizeFitter::SetHorizontalFit(FitMode m) {
    fit_[0] = m;
    SetDirty();
}

void ContentSizeFitter::SetVerticalFit(FitMode m) {
    fit_[1] = m;
    SetDirty();
}

void ContentSizeFitter::SetDirty() {
    if (transform()) {
        LayoutRebuilder::MarkLayoutForRebuild(transform());
    }
}

void ContentSizeFitter::Fit(int axis) {
    FitMode mode = fit_[axis];
    if (mode == FitMode::Unconstrained) {
        return;
    }
    RectTransform* rt = transform();
    float size = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(rt, axis)
                                          : LayoutUtility::GetPreferredSize(rt, axis);
    Rect current = rt->rect();
    // Axis 0 is width, 1 height. An equal size is not written again, so a settled rect stays
    // untouched.
    if ((axis == 0 ? current.width : current.height) != size) {
        rt->SetSizeWithCurrentAnchors(axis, size);
    }
}

}  // namespace engine
