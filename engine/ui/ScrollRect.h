#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class RectTransform;
class Scrollbar;

/// A scroll view: the player drags `content` (usually a child of `viewport`) inside the viewport.
/// Clamped keeps the content covering the viewport; Elastic lets it be pulled past the edges and
/// springs it back; Unrestricted does neither. With inertia the content keeps gliding after a
/// drag, slowing by decelerationRate per second. Scroll bars follow the content and move it.
/// Clipping to the viewport is a Mask on the viewport object.
///
/// Drags that begin on a button inside the view reach the view (the nearest drag handler), so
/// a list of buttons scrolls and the button's click is cancelled. A mouse-wheel step moves the
/// content by kWheelStep x scrollSensitivity canvas pixels, never past its ends.
class ScrollRect : public Behaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    /// Canvas pixels one wheel step moves the content at scrollSensitivity 1.
    static constexpr float kWheelStep = 120;

    enum class MovementType { Unrestricted, Elastic, Clamped };

    ScrollRect() { SetUpdateOnDemand(true); }
    const char* TypeName() const override { return "ScrollRect"; }

    RectTransform* content() const { return content_.Get(); }
    void SetContent(RectTransform* rt) { content_.Reset(rt); }
    /// The viewport; its own rectangle when none is set.
    RectTransform* viewport() const { return viewport_.Get(); }
    void SetViewport(RectTransform* rt) { viewport_.Reset(rt); }
    RectTransform* viewRect() const;
    bool horizontal() const { return horizontal_; }
    void SetHorizontal(bool v) { horizontal_ = v; }
    bool vertical() const { return vertical_; }
    void SetVertical(bool v) { vertical_ = v; }
    MovementType movementType() const { return movementType_; }
    void SetMovementType(MovementType m) { movementType_ = m; }
    float elasticity() const { return elasticity_; }
    void SetElasticity(float e) { elasticity_ = e; }
    bool inertia() const { return inertia_; }
    void SetInertia(bool v) { inertia_ = v; }
    float decelerationRate() const { return decelerationRate_; }
    void SetDecelerationRate(float r) { decelerationRate_ = r; }
    float scrollSensitivity() const { return scrollSensitivity_; }
    void SetScrollSensitivity(float s) { scrollSensitivity_ = s; }
    Scrollbar* horizontalScrollbar() const { return horizontalScrollbar_.Get(); }
    void SetHorizontalScrollbar(Scrollbar* s);
    Scrollbar* verticalScrollbar() const { return verticalScrollbar_.Get(); }
    void SetVerticalScrollbar(Scrollbar* s);

    Vector2 velocity() const { return velocity_; }
    void SetVelocity(Vector2 v) { velocity_ = v; }
    void StopMovement() { velocity_ = {}; }
    bool isDragging() const { return dragging_; }

    /// 0 at the left / bottom end, 1 at the right / top end (the top of a vertical list is 1).
    Vector2 normalizedPosition() const {
        return {horizontalNormalizedPosition(), verticalNormalizedPosition()};
    }
    void SetNormalizedPosition(Vector2 v);
    float horizontalNormalizedPosition() const;
    float verticalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float v) { SetNormalizedPositionOnAxis(v, 0); }
    void SetVerticalNormalizedPosition(float v) { SetNormalizedPositionOnAxis(v, 1); }

    /// Fired with normalizedPosition whenever the content moved or the bounds changed.
    UIEvent<Vector2> onValueChanged;

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    /// Elastic return, inertia, scroll bars and onValueChanged, once per frame on real time.
    void Update() override;

private:
    struct Bounds {
        Vector2 min, max;
        Vector2 size() const { return max - min; }
        Vector2 center() const { return (min + max) * 0.5f; }
        bool operator==(const Bounds&) const = default;
    };
    void UpdateBounds() const;
    Vector2 CalculateOffset(Vector2 delta) const;
    void SetContentAnchoredPosition(Vector2 p);
    void SetNormalizedPositionOnAxis(float v, int axis);
    void UpdateScrollbars(Vector2 offset);
    void UpdatePrevData();
    void Subscribe();
    void Unsubscribe();
    bool LocalCursor(Vector2 rootPoint, Vector2& out) const;

    Weak<RectTransform> content_;
    Weak<RectTransform> viewport_;
    bool horizontal_ = true;
    bool vertical_ = true;
    MovementType movementType_ = MovementType::Elastic;
    float elasticity_ = 0.1f;
    bool inertia_ = true;
    float decelerationRate_ = 0.135f;
    float scrollSensitivity_ = 1;
    Weak<Scrollbar> horizontalScrollbar_;
    Weak<Scrollbar> verticalScrollbar_;
    int horizontalListener_ = 0, verticalListener_ = 0;

    Vector2 velocity_;
    bool dragging_ = false;
    Vector2 pointerStartLocalCursor_;
    Vector2 contentStartPosition_;
    mutable Bounds viewBounds_, contentBounds_;
    Bounds prevViewBounds_, prevContentBounds_;
    Vector2 prevPosition_;
    bool hasPrev_ = false;
};

}  // namespace engine
