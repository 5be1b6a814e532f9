#pragma once

#include "engine/core/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class RectTransform;

/// A value between minValue and maxValue shown by a fill rectangle and/or a handle. The fill's
/// anchors span the filled part of its parent (its anchorMax along the axis is the normalized
/// value); a fill with a Filled Image gets its fillAmount set too. The handle's anchors sit at
/// the value. Dragging or pressing on the slider sets the value from the pointer.
class Slider : public Selectable,
               public IDragHandler,
               public IInitializePotentialDragHandler,
               public IBeginDragHandler,
               public IEndDragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    const char* TypeName() const override { return "Slider"; }

    float value() const { return value_; }
    /// Clamps (and rounds with wholeNumbers); fires onValueChanged when the value changed.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float v);
    float minValue() const { return minValue_; }
    float maxValue() const { return maxValue_; }
    void SetMinValue(float v);
    void SetMaxValue(float v);
    bool wholeNumbers() const { return wholeNumbers_; }
    void SetWholeNumbers(bool v);
    Direction direction() const { return direction_; }
    void SetDirection(Direction d);
    RectTransform* fillRect() const { return fillRect_.Get(); }
    void SetFillRect(RectTransform* rt);
    RectTransform* handleRect() const { return handleRect_.Get(); }
    void SetHandleRect(RectTransform* rt);

    UIEvent<float> onValueChanged;

    /// Puts fill and handle where the value says (done on every change; call after moving them).
    void UpdateVisuals();

    void OnPointerDown(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData&) override {}
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData&) override {}

protected:
    void OnEnable() override;

private:
    void Set(float v, bool notify);
    float ClampValue(float v) const;
    int axis() const;
    bool reversed() const;
    void UpdateFromPointer(Vector2 rootPoint);

    float value_ = 0;
    float minValue_ = 0;
    float maxValue_ = 1;
    bool wholeNumbers_ = false;
    Direction direction_ = Direction::LeftToRight;
    Weak<RectTransform> fillRect_;
    Weak<RectTransform> handleRect_;
    Vector2 offset_;
};

}  // namespace engine
