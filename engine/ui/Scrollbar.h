#pragma once

#include "engine/core/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class RectTransform;

/// A handle that slides along its parent (the sliding area): value 0 to 1 is the handle's
/// position, size 0 to 1 its length as a share of the area. Dragging the handle or pressing the
/// area moves it; a scroll view drives it and follows it.
class Scrollbar : public Selectable,
                  public IPointerClickHandler,
                  public IBeginDragHandler,
                  public IDragHandler,
                  public IEndDragHandler,
                  public IInitializePotentialDragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    const char* TypeName() const override { return "Scrollbar"; }

    float value() const { return value_; }
    /// Clamped to 0..1 (and snapped to the steps); fires onValueChanged when it changed.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float size() const { return size_; }
    void SetSize(float s);
    /// 0 or 1: continuous; otherwise the value snaps to that many evenly spaced steps.
    int numberOfSteps() const { return steps_; }
    void SetNumberOfSteps(int n);
    Direction direction() const { return direction_; }
    void SetDirection(Direction d);
    RectTransform* handleRect() const { return handleRect_.Get(); }
    void SetHandleRect(RectTransform* rt);

    UIEvent<float> onValueChanged;

    void UpdateVisuals();

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerClick(PointerEventData&) override {}
    void OnInitializePotentialDrag(PointerEventData&) override {}
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData&) override {}

protected:
    void OnEnable() override;

private:
    void Set(float v, bool notify);
    int axis() const;
    bool reversed() const;
    void UpdateDrag(Vector2 rootPoint);

    float value_ = 0;
    float size_ = 0.2f;
    int steps_ = 0;
    Direction direction_ = Direction::LeftToRight;
    Weak<RectTransform> handleRect_;
    Vector2 offset_;
};

}  // namespace engine
