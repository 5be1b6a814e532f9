/*
 * Turns a value from 0 to 1 into anchors for a handle inside its parent, and turns pointer
 * positions back into that value. Value changes from setters and drags meet in Set, which clamps,
 * snaps, moves the handle and then may notify. A press stores in offset_ where the handle was
 * grabbed, and later drag events subtract it in UpdateDrag. The handle's anchors are derived from
 * value_, size_ and direction_, so a change to one of these has to be followed by UpdateVisuals.
 */
#include "engine/ui/Scrollbar.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/DragGeometry.h"

namespace engine {

using drag::Axis;
using drag::SetAxis;
using drag::ToLocal;

int Scrollbar::axis() const {
    return direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft ? 0 : 1;
}

bool Scrollbar::reversed() const {
    return direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
}

void Scrollbar::Set(float v, bool notify) {
    v = std::clamp(v, 0.f, 1.f);
    // With 5 steps the spacing is 0.25, so 0.6 becomes round(2.4) x 0.25 = 0.5. Requiring more
    // than one step also keeps the divisor above zero.
    if (steps_ > 1) {
        float step = 1.f / static_cast<float>(steps_ - 1);
        v = std::round(v / step) * step;
    }
    if (v == value_) {
        UpdateVisuals();
        return;
    }
    value_ = v;
    // The handle is placed before listeners run, so they see value and visuals in agreement.
    UpdateVisuals();
    if (notify) {
        onValueChanged.Invoke(value_);
    }
}

void Scrollbar::SetValue(float v) {
    Set(v, true);
}

void Scrollbar::SetValueWithoutNotify(float v) {
    Set(v, false);
}

void Scrollbar::SetSize(float s) {
    size_ = std::clamp(s, 0.f, 1.f);
    UpdateVisuals();
}

void Scrollbar::SetNumberOfSteps(int n) {
    steps_ = std::max(0, n);
    // The current value is snapped to the new steps, which can fire onValueChanged.
    Set(value_, true);
}

void Scrollbar::SetDirection(Direction d) {
    direction_ = d;
    UpdateVisuals();
}

void Scrollbar::SetHandleRect(RectTransform* rt) {
    handleRect_.Reset(rt);
    UpdateVisuals();
}

void Scrollbar::UpdateVisuals() {
    RectTransform* handle = handleRect_.Get();
    if (!handle) {
        return;
    }
    int a = axis();
    Vector2 amin{0, 0}, amax{1, 1};
    // The handle can travel only the part of the area it doesn't cover. Value 0.5 with size 0.2
    // gives movement 0.4 and anchors 0.4 to 0.6; value 0.25 reversed gives movement 0.2 and
    // anchors 0.6 to 0.8.
    float movement = std::clamp(value_, 0.f, 1.f) * (1 - size_);
    if (reversed()) {
        SetAxis(amin, a, 1 - movement - size_);
        SetAxis(amax, a, 1 - movement);
    } else {
        SetAxis(amin, a, movement);
        SetAxis(amax, a, movement + size_);
    }
    if (handle->anchorMin() != amin) {
        handle->SetAnchorMin(amin);
    }
    if (handle->anchorMax() != amax) {
        handle->SetAnchorMax(amax);
    }
}

void Scrollbar::OnEnable() {
    Selectable::OnEnable();
    UpdateVisuals();
}

void Scrollbar::UpdateDrag(Vector2 rootPoint) {
    RectTransform* handle = handleRect_.Get();
    RectTransform* container = handle ? handle->parent() : nullptr;
    if (!container) {
        return;
    }
    int a = axis();
    Rect area = container->rect();
    Vector2 local;
    if (!ToLocal(container, rootPoint, local)) {
        return;
    }
    // Where the handle's lower corner would go, keeping the grabbed point under the finger.
    Vector2 handleCentre = local - offset_ - area.min();
    float handleLength = Axis(area.size(), a) * size_;
    float corner = Axis(handleCentre, a) - handleLength * 0.5f;
    // In an area 100 long with size 0.2, the handle is 20 long and 80 remains. A centre at 50 puts
    // the corner at 40, which is value 0.5. A handle that fills the area leaves nothing to divide
    // by, so the value stays as it is.
    float remaining = Axis(area.size(), a) * (1 - size_);
    if (remaining <= 0) {
        return;
    }
    float v = std::clamp(corner / remaining, 0.f, 1.f);
    SetValue(reversed() ? 1 - v : v);
}

void Scrollbar::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (!IsInteractable()) {
        return;
    }
    offset_ = {};
    RectTransform* handle = handleRect_.Get();
    Vector2 local;
    if (handle && ToLocal(handle, e.pressPosition, local) && handle->rect().Contains(local)) {
        offset_ = local - handle->rect().center();
    } else {
        UpdateDrag(e.position);  // pressing the area jumps the handle there
    }
}

void Scrollbar::OnBeginDrag(PointerEventData& e) {
    if (!IsInteractable()) {
        return;
    }
    RectTransform* handle = handleRect_.Get();
    Vector2 local;
    // The offset is measured again from the press position against where the handle is now,
    // because a press on the area may already have moved it.
    offset_ = {};
    if (handle && ToLocal(handle, e.pressPosition, local) && handle->rect().Contains(local)) {
        offset_ = local - handle->rect().center();
    }
}

void Scrollbar::OnDrag(PointerEventData& e) {
    if (!isActiveAndEnabled() || !IsInteractable()) {
        return;
    }
    UpdateDrag(e.position);
}

}  // namespace engine
