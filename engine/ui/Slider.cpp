/*
 * Keeps a number within a range and shows it through the anchors or fill amount of a fill and the
 * anchors of a handle. Setters and pointer input go through Set, which constrains the value,
 * updates the visuals and then may notify. Visuals and pointer input both work on the normalized
 * value from 0 to 1, and reversed directions mirror it at those two ends, so value_ itself doesn't
 * depend on direction. offset_ carries the grab point from the press to the drags that follow.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/DragGeometry.h"
#include "engine/ui/Image.h"

namespace engine {

using drag::Axis;
using drag::SetAxis;
using drag::ToLocal;

int Slider::axis() const {
    return direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft ? 0 : 1;
}

bool Slider::reversed() const {
    return direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
}

float Slider::ClampValue(float v) const {
    // The bounds are sorted because std::clamp needs low before high, and minValue_ may be the
    // larger one for a descending range.
    v = std::clamp(v, std::min(minValue_, maxValue_), std::max(minValue_, maxValue_));
    if (wholeNumbers_) {
        v = std::round(v);
    }
    return v;
}

void Slider::Set(float v, bool notify) {
    float clamped = ClampValue(v);
    if (clamped == value_) {
        // The same value can still need a new position: at value 1, widening the range from 0..1
        // to 0..2 moves the handle from the end to the middle.
        UpdateVisuals();
        return;
    }
    value_ = clamped;
    UpdateVisuals();
    if (notify) {
        onValueChanged.Invoke(value_);
    }
}

void Slider::SetValue(float v) {
    Set(v, true);
}

void Slider::SetValueWithoutNotify(float v) {
    Set(v, false);
}

float Slider::normalizedValue() const {
    // An empty range has no position to compute and would divide by zero.
    if (minValue_ == maxValue_) {
        return 0;
    }
    // This also holds for a descending range: with minimum 10 and maximum 0, value 7 gives -3 /
    // -10 = 0.3.
    return std::clamp((value_ - minValue_) / (maxValue_ - minValue_), 0.f, 1.f);
}

void Slider::SetNormalizedValue(float v) {
    SetValue(minValue_ + (maxValue_ - minValue_) * std::clamp(v, 0.f, 1.f));
}

void Slider::SetMinValue(float v) {
    minValue_ = v;
    // Setting the value again forces it into the new range, and listeners are told if that changes
    // it.
    Set(value_, true);
}

void Slider::SetMaxValue(float v) {
    maxValue_ = v;
    Set(value_, true);
}

void Slider::SetWholeNumbers(bool v) {
    wholeNumbers_ = v;
    Set(value_, true);
}

void Slider::SetDirection(Direction d) {
    direction_ = d;
    UpdateVisuals();
}

void Slider::SetFillRect(RectTransform* rt) {
    fillRect_.Reset(rt);
    UpdateVisuals();
}

void Slider::SetHandleRect(RectTransform* rt) {
    handleRect_.Reset(rt);
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    float n = normalizedValue();
    int a = axis();
    if (RectTransform* fill = fillRect_.Get(); fill && fill->parent()) {
        Vector2 amin{0, 0}, amax{1, 1};
        Image* image = fill->gameObject()->GetComponent<Image>();
        // A Filled image shows the value through its fill amount, so its anchors stay stretched
        // over the whole parent. Otherwise the anchors cut the fill: at 0.3 it spans 0 to 0.3, or
        // 0.7 to 1 when reversed.
        if (image && image->type() == Image::Type::Filled) {
            image->SetFillAmount(n);
        } else if (reversed()) {
            SetAxis(amin, a, 1 - n);
        } else {
            SetAxis(amax, a, n);
        }
        if (fill->anchorMin() != amin) {
            fill->SetAnchorMin(amin);
        }
        if (fill->anchorMax() != amax) {
            fill->SetAnchorMax(amax);
        }
    }
    if (RectTransform* handle = handleRect_.Get(); handle && handle->parent()) {
        Vector2 amin{0, 0}, amax{1, 1};
        float at = reversed() ? 1 - n : n;
        // Both anchors share one point along the axis, so the handle's anchors mark a position and
        // don't stretch it along that axis.
        SetAxis(amin, a, at);
        SetAxis(amax, a, at);
        if (handle->anchorMin() != amin) {
            handle->SetAnchorMin(amin);
        }
        if (handle->anchorMax() != amax) {
            handle->SetAnchorMax(amax);
        }
    }
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    // The stored value is constrained and drawn on enabling without firing onValueChanged.
    Set(value_, false);
}

void Slider::UpdateFromPointer(Vector2 rootPoint) {
    RectTransform* handle = handleRect_.Get();
    RectTransform* fill = fillRect_.Get();
    // The handle's parent is preferred as the track, and the fill's parent serves a slider without
    // a usable handle.
    RectTransform* clickRect = handle && handle->parent() ? handle->parent()
                               : fill && fill->parent()   ? fill->parent()
                                                          : nullptr;
    if (!clickRect) {
        return;
    }
    int a = axis();
    Rect r = clickRect->rect();
    float size = Axis(r.size(), a);
    Vector2 local;
    if (size <= 0 || !ToLocal(clickRect, rootPoint, local)) {
        return;
    }
    // Distance is counted from the track's lower edge, less the grab offset. On a track 200 long,
    // 50 gives 0.25, or 0.75 when reversed.
    float along = Axis(local - r.min(), a) - Axis(offset_, a);
    float v = std::clamp(along / size, 0.f, 1.f);
    SetNormalizedValue(reversed() ? 1 - v : v);
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (!IsInteractable()) {
        return;
    }
    // Cleared first so that a press outside the handle doesn't reuse the offset of an earlier
    // grab.
    offset_ = {};
    RectTransform* handle = handleRect_.Get();
    Vector2 local;
    if (handle && ToLocal(handle, e.pressPosition, local) && handle->rect().Contains(local)) {
        // Grabbing the handle keeps it under the finger instead of jumping its centre there.
        offset_ = local;
    } else {
        UpdateFromPointer(e.position);
    }
}

void Slider::OnInitializePotentialDrag(PointerEventData&) {}

void Slider::OnDrag(PointerEventData& e) {
    if (!isActiveAndEnabled() || !IsInteractable()) {
        return;
    }
    UpdateFromPointer(e.position);
}

}  // namespace engine
