/*
 * Moves a content rectangle inside a viewport by drag, wheel, scroll bar or direct call, and
 * reports the result once per frame. The pointer handlers and setters place the content at once,
 * while Update springs it back, lets it glide, and tells the scroll bars and listeners. The limits
 * rest on two cached bounds, both in the viewport's local space, so UpdateBounds must run after a
 * change and before CalculateOffset reads them. Scroll bars work both ways: Update sets their
 * value, and their listeners set the content's position.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/FrameDemand.h"
#include "engine/core/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/DragGeometry.h"
#include "engine/ui/Scrollbar.h"

namespace engine {

namespace {

// Returns a reference, so one loop over axes can write x or y; Get below takes a copy and also
// accepts temporaries.
float& At(Vector2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}

float Get(Vector2 v, int axis) {
    return axis == 0 ? v.x : v.y;
}

// Shows only part of a pull past the edge, with growing resistance and the sign kept. In a view of
// 1000, a pull of 100 gives (1 - 1/1.055) * 1000, about 52; however long the pull, the result
// stays below the view size.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) {
        return 0;
    }
    float s = overStretching < 0 ? -1.f : 1.f;
    return (1 - (1 / ((std::abs(overStretching) * 0.55f / viewSize) + 1))) * viewSize * s;
}

// Critically damped spring step: eases current towards target and carries the speed between calls
// through velocity. dt must be above zero, because the overshoot branch divides by it; Update
// checks that before calling.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2 / smoothTime;
    float x = omega * dt;
    float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTo = target;
    target = current - change;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float output = target + (change + temp) * e;
    // The step passed the target, so it lands exactly on it and velocity becomes 0 instead of
    // swinging back.
    if ((originalTo - current > 0) == (output > originalTo)) {
        output = originalTo;
        velocity = (output - originalTo) / dt;
    }
    return output;
}

}  // namespace

RectTransform* ScrollRect::viewRect() const {
    RectTransform* v = viewport_.Get();
    return v ? v : transform();
}

// The point is taken relative to the viewport and not the content, which itself moves during a
// drag and would shift the reading.
bool ScrollRect::LocalCursor(Vector2 rootPoint, Vector2& out) const {
    return drag::ToLocal(viewRect(), rootPoint, out);
}

// Const because the normalized position getters call it; it writes only the mutable bounds.
// Without content the content bounds become zero, while the view bounds are still refreshed.
void ScrollRect::UpdateBounds() const {
    RectTransform* view = viewRect();
    Rect vr = view->rect();
    viewBounds_ = {vr.min(), vr.max()};
    RectTransform* c = content_.Get();
    if (!c) {
        contentBounds_ = {};
        return;
    }
    // The content's corners seen from the viewport.
    Affine toView = view->LocalToRoot().Inverse() * c->LocalToRoot();
    Rect cr = c->rect();
    Vector2 corners[4] = {toView.Apply({cr.x, cr.y}), toView.Apply({cr.x, cr.y + cr.height}),
                          toView.Apply({cr.x + cr.width, cr.y + cr.height}),
                          toView.Apply({cr.x + cr.width, cr.y})};
    Vector2 lo = corners[0], hi = corners[0];
    for (const Vector2& p : corners) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    // Content smaller than the view counts as filling it, placed by its pivot.
    Vector2 size = hi - lo, centre = (lo + hi) * 0.5f;
    Vector2 excess = viewBounds_.size() - size;
    Vector2 pivot = c->pivot();
    for (int a = 0; a < 2; ++a) {
        if (Get(excess, a) > 0) {
            // Grows the bounds away from the pivot. With pivot y 1, content spanning 600 to 1000
            // in a view of 0 to 1000 has an excess of 600, so its centre goes from 800 to 500 and
            // the bounds become 0 to 1000: the top edge stays put.
            At(centre, a) -= Get(excess, a) * (Get(pivot, a) - 0.5f);
            At(size, a) = Get(viewBounds_.size(), a);
        }
    }
    contentBounds_ = {centre - size * 0.5f, centre + size * 0.5f};
}

// Returns the shift that closes the gap between content and view edges once the content has moved
// by delta, or zero when there is no gap. If the view starts at x 0 and the content would start at
// 30, the result is -30. Axes that do not scroll stay at zero.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset;
    if (movementType_ == MovementType::Unrestricted) {
        return offset;
    }
    Vector2 min = contentBounds_.min + delta, max = contentBounds_.max + delta;
    if (horizontal_) {
        float maxOffset = viewBounds_.max.x - max.x;
        float minOffset = viewBounds_.min.x - min.x;
        if (minOffset < -0.001f) {
            offset.x = minOffset;
        } else if (maxOffset > 0.001f) {
            offset.x = maxOffset;
        }
    }
    if (vertical_) {
        float maxOffset = viewBounds_.max.y - max.y;
        float minOffset = viewBounds_.min.y - min.y;
        if (maxOffset > 0.001f) {
            offset.y = maxOffset;
        } else if (minOffset < -0.001f) {
            offset.y = minOffset;
        }
    }
    return offset;
}

// Keeps the current coordinate on an axis that does not scroll, and refreshes the bounds after a
// move because callers go on to read them.
void ScrollRect::SetContentAnchoredPosition(Vector2 p) {
    RectTransform* c = content_.Get();
    if (!c) {
        return;
    }
    Vector2 now = c->anchoredPosition();
    if (!horizontal_) {
        p.x = now.x;
    }
    if (!vertical_) {
        p.y = now.y;
    }
    if (p != now) {
        c->SetAnchoredPosition(p);
        UpdateBounds();
    }
}

float ScrollRect::horizontalNormalizedPosition() const {
    UpdateBounds();
    float cs = contentBounds_.size().x, vs = viewBounds_.size().x;
    // Content that fits has no hidden part to divide by, so the answer is one end or the other.
    if (cs <= vs || std::abs(cs - vs) < 1e-4f) {
        return viewBounds_.min.x > contentBounds_.min.x ? 1.f : 0.f;
    }
    return (viewBounds_.min.x - contentBounds_.min.x) / (cs - vs);
}

float ScrollRect::verticalNormalizedPosition() const {
    UpdateBounds();
    float cs = contentBounds_.size().y, vs = viewBounds_.size().y;
    if (cs <= vs || std::abs(cs - vs) < 1e-4f) {
        return viewBounds_.min.y > contentBounds_.min.y ? 1.f : 0.f;
    }
    // With content 3000 high in a view of 1000, a content bottom 2000 below the view's bottom
    // gives 2000 / 2000 = 1, the top of the list.
    return (viewBounds_.min.y - contentBounds_.min.y) / (cs - vs);
}

void ScrollRect::SetNormalizedPosition(Vector2 v) {
    SetNormalizedPositionOnAxis(v.x, 0);
    SetNormalizedPositionOnAxis(v.y, 1);
}

void ScrollRect::SetNormalizedPositionOnAxis(float value, int axis) {
    RectTransform* c = content_.Get();
    if (!c) {
        return;
    }
    UpdateBounds();
    float hidden = Get(contentBounds_.size(), axis) - Get(viewBounds_.size(), axis);
    // Value 0.25 with 2000 hidden puts the content's lower edge 500 before the view's. The value
    // is not clamped here, so one outside 0 to 1 places the content past an end.
    float contentMin = Get(viewBounds_.min, axis) - value * hidden;
    Vector2 p = c->anchoredPosition();
    float target = Get(p, axis) + contentMin - Get(contentBounds_.min, axis);
    // The threshold ignores a scroll bar that echoes the position it was just given. Without it,
    // that echo would clear the velocity and stop a glide.
    if (std::abs(Get(p, axis) - target) > 0.01f) {
        At(p, axis) = target;
        c->SetAnchoredPosition(p);
        At(velocity_, axis) = 0;
        UpdateBounds();
    }
}

// Stops a glide even when no drag follows, since OnBeginDrag leaves the velocity alone.
void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {
    velocity_ = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (!isActiveAndEnabled() || !content_) {
        return;
    }
    UpdateBounds();
    // From where the finger went down, so the content stays under the finger from the first
    // step instead of losing the drag threshold.
    if (!LocalCursor(e.pressPosition, pointerStartLocalCursor_)) {
        return;
    }
    contentStartPosition_ = content_->anchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!dragging_ || !isActiveAndEnabled() || !content_) {
        return;
    }
    Vector2 cursor;
    if (!LocalCursor(e.position, cursor)) {
        return;
    }
    UpdateBounds();
    // Measured from the start of the drag instead of adding up steps, so the rubber resistance
    // applied below does not accumulate from event to event.
    Vector2 position = contentStartPosition_ + (cursor - pointerStartLocalCursor_);
    Vector2 offset = CalculateOffset(position - content_->anchoredPosition());
    position += offset;
    // The offset has already put the content back at the edge; Elastic then gives part of the pull
    // back. For a pull of 100 in a view of 1000, the content ends about 52 past the edge. Clamped
    // stays at the edge.
    if (movementType_ == MovementType::Elastic) {
        if (offset.x != 0) {
            position.x -= RubberDelta(offset.x, viewBounds_.size().x);
        }
        if (offset.y != 0) {
            position.y -= RubberDelta(offset.y, viewBounds_.size().y);
        }
    }
    SetContentAnchoredPosition(position);
}

// The velocity gathered by Update during the drag is kept and becomes the glide.
void ScrollRect::OnEndDrag(PointerEventData&) {
    dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
    RectTransform* c = content_.Get();
    if (!isActiveAndEnabled() || !c || dragging_) {
        return;
    }
    UpdateBounds();
    // The wheel turned away from the player shows what is above: the content moves down.
    Vector2 delta{e.scrollDelta.x, -e.scrollDelta.y};
    // A view that scrolls one way takes either wheel axis for it.
    if (vertical_ && !horizontal_) {
        // The larger movement wins, so a sideways wheel also scrolls a vertical list.
        delta = {0, std::abs(delta.x) > std::abs(delta.y) ? delta.x : delta.y};
    } else if (horizontal_ && !vertical_) {
        delta = {std::abs(delta.y) > std::abs(delta.x) ? delta.y : delta.x, 0};
    }
    Vector2 position = c->anchoredPosition() + delta * (kWheelStep * scrollSensitivity_);
    if (movementType_ != MovementType::Unrestricted) {
        // Elastic gets the full correction here too, without the rubber part, so the wheel stops
        // at the ends.
        position += CalculateOffset(position - c->anchoredPosition());
    }
    velocity_ = {};
    SetContentAnchoredPosition(position);
}

void ScrollRect::Update() {
    RectTransform* c = content_.Get();
    if (!c) {
        return;
    }
    UpdateBounds();
    float dt = Time::unscaledDeltaTime();
    Vector2 offset = CalculateOffset({});
    if (dragging_ || offset != Vector2{} || velocity_ != Vector2{}) {
        FrameDemand::Continuous();  // gliding, springing back or following a finger
    }
    if (dt > 0 && !dragging_ && (offset != Vector2{} || velocity_ != Vector2{})) {
        Vector2 position = c->anchoredPosition();
        for (int a = 0; a < 2; ++a) {
            // The spring runs per axis and regardless of inertia_, so one axis can return while
            // the other glides.
            if (movementType_ == MovementType::Elastic && Get(offset, a) != 0) {
                float speed = Get(velocity_, a);
                At(position, a) =
                    SmoothDamp(Get(c->anchoredPosition(), a), Get(c->anchoredPosition(), a) + Get(offset, a),
                               speed, elasticity_, dt);
                if (std::abs(speed) < 1) {
                    speed = 0;
                }
                At(velocity_, a) = speed;
            } else if (inertia_) {
                // Raising the rate to dt makes the slowdown independent of frame rate: at 0.135, a
                // speed of 1000 falls to 135 after one second, in however many frames.
                At(velocity_, a) *= std::pow(decelerationRate_, dt);
                if (std::abs(Get(velocity_, a)) < 1) {
                    At(velocity_, a) = 0;
                }
                At(position, a) += Get(velocity_, a) * dt;
            } else {
                // Without inertia a leftover velocity would otherwise keep requesting frames for
                // no movement.
                At(velocity_, a) = 0;
            }
        }
        if (movementType_ == MovementType::Clamped) {
            offset = CalculateOffset(position - c->anchoredPosition());
            position += offset;
        }
        SetContentAnchoredPosition(position);
    }
    if (dragging_ && inertia_ && dt > 0) {
        // Must come before UpdatePrevData overwrites prevPosition_. At 60 frames per second the
        // fresh speed gets a weight of about 1/6, so jitter is smoothed, and a finger held still
        // lets the speed fade before release.
        Vector2 fresh = (c->anchoredPosition() - prevPosition_) / dt;
        velocity_ = Vector2::Lerp(velocity_, fresh, std::min(1.f, dt * 10));
    }
    if (!hasPrev_ || !(viewBounds_ == prevViewBounds_) || !(contentBounds_ == prevContentBounds_) ||
        c->anchoredPosition() != prevPosition_) {
        UpdateScrollbars(offset);
        onValueChanged.Invoke(normalizedPosition());
        // Comes last so that moves made by the bars or listeners above are recorded too and do not
        // fire another change next frame.
        UpdatePrevData();
    }
}

void ScrollRect::UpdateScrollbars(Vector2 offset) {
    if (Scrollbar* h = horizontalScrollbar_.Get()) {
        float cs = contentBounds_.size().x;
        // The handle shrinks while content is pulled past an edge: view 1000 and content 4000 give
        // 0.25, or 0.2 when pulled 200 too far. Content of zero width fills the bar.
        h->SetSize(cs > 0 ? std::clamp((viewBounds_.size().x - std::abs(offset.x)) / cs, 0.f, 1.f) : 1.f);
        h->SetValue(horizontalNormalizedPosition());
    }
    if (Scrollbar* v = verticalScrollbar_.Get()) {
        float cs = contentBounds_.size().y;
        v->SetSize(cs > 0 ? std::clamp((viewBounds_.size().y - std::abs(offset.y)) / cs, 0.f, 1.f) : 1.f);
        v->SetValue(verticalNormalizedPosition());
    }
}

void ScrollRect::UpdatePrevData() {
    // Read afresh, because listeners have just run and may have replaced or cleared the content.
    RectTransform* c = content_.Get();
    prevPosition_ = c ? c->anchoredPosition() : Vector2{};
    prevViewBounds_ = viewBounds_;
    prevContentBounds_ = contentBounds_;
    hasPrev_ = true;
}

void ScrollRect::SetHorizontalScrollbar(Scrollbar* s) {
    // Must precede the Reset, as the listener id belongs to the old bar. Both bars are detached,
    // and Subscribe attaches both again; on a disabled view that waits for OnEnable.
    Unsubscribe();
    horizontalScrollbar_.Reset(s);
    if (isActiveAndEnabled()) {
        Subscribe();
    }
}

void ScrollRect::SetVerticalScrollbar(Scrollbar* s) {
    Unsubscribe();
    verticalScrollbar_.Reset(s);
    if (isActiveAndEnabled()) {
        Subscribe();
    }
}

// An id of 0 means not subscribed, so repeated calls add no second listener. The callbacks hold
// this, which is why OnDisable has to remove them.
void ScrollRect::Subscribe() {
    if (Scrollbar* h = horizontalScrollbar_.Get(); h && horizontalListener_ == 0) {
        horizontalListener_ =
            h->onValueChanged.AddListener([this](float v) { SetHorizontalNormalizedPosition(v); });
    }
    if (Scrollbar* v = verticalScrollbar_.Get(); v && verticalListener_ == 0) {
        verticalListener_ =
            v->onValueChanged.AddListener([this](float x) { SetVerticalNormalizedPosition(x); });
    }
}

void ScrollRect::Unsubscribe() {
    if (Scrollbar* h = horizontalScrollbar_.Get(); h && horizontalListener_) {
        h->onValueChanged.RemoveListener(horizontalListener_);
    }
    if (Scrollbar* v = verticalScrollbar_.Get(); v && verticalListener_) {
        v->onValueChanged.RemoveListener(verticalListener_);
    }
    // Cleared even when a bar no longer exists, or Subscribe would skip its replacement.
    horizontalListener_ = verticalListener_ = 0;
}

void ScrollRect::OnEnable() {
    Subscribe();
    // Makes the next Update with content refresh the bars and fire onValueChanged even if nothing
    // moved.
    hasPrev_ = false;
}

void ScrollRect::OnDisable() {
    Unsubscribe();
    // Later OnDrag calls are ignored until a new OnBeginDrag, even if the view is enabled again
    // meanwhile.
    dragging_ = false;
    velocity_ = {};
}

}  // namespace engine
