/*
 * Turns the frame's touches and wheel turns into handler calls on UI objects. Process runs once
 * per frame as the Events stage and takes each finger through Press, Move and Release, keeping a
 * Pointer slot for it in the shared state. Each step raycasts or looks up stored targets,
 * refreshes the event data with Sync, then dispatches through Execute. Targets are held weakly
 * because a handler may destroy objects in the middle of a gesture. The state is static and works
 * without an EventSystem component, which only supplies the drag threshold and the answer to
 * current().
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/time/Time.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/UiDrawList.h"

namespace engine {

namespace {

constexpr double kDoubleClickSeconds = 0.3;

struct Pointer {
    // The raw pointers inside data are only copies; the weak references below are the source, and
    // Sync carries them over.
    PointerEventData data;
    Weak<GameObject> press, click, drag, pressRaycast, current;
    bool live = false;
};

// Outlives the Pointer slot, so that clicks can be counted across separate presses.
struct LastClick {
    int pointerId = 0;
    Weak<GameObject> target;
    double time = -1;
    int count = 0;
};

struct State {
    std::vector<Pointer> pointers;
    std::vector<LastClick> lastClicks;
    Weak<GameObject> selected;
    float threshold = 10;
    EventSystem* component = nullptr;
    bool installed = false;

    State() {
        // Up to ten slots fit without reallocation, which would move the Pointers that callers
        // hold by reference. Released slots are reused.
        pointers.reserve(10);
        lastClicks.reserve(10);
    }
};

State& state() {
    static State s;
    return s;
}

/// Calls fn on every usable component of `o` with interface T; answers whether there was one.
template <class T, class Fn>
bool Execute(GameObject* o, Fn&& fn) {
    if (!o || !o->IsAlive()) {
        return false;
    }
    bool any = false;
    // Indexes and rereads the size on each pass, since a handler may add components and so
    // invalidate iterators.
    for (size_t i = 0; i < o->components().size(); ++i) {
        Component* c = o->components()[i].get();
        auto* t = dynamic_cast<T*>(c);
        if (!t || !c->IsAlive()) {
            continue;
        }
        if (auto* b = dynamic_cast<Behaviour*>(c); b && !b->isActiveAndEnabled()) {
            continue;
        }
        fn(*t);
        any = true;
    }
    return any;
}

// Must run before a dispatch: targets destroyed by an earlier handler become null here, and the
// used flag starts clear for the next event.
void Sync(Pointer& p) {
    p.data.pointerPress = p.press.Get();
    p.data.pointerDrag = p.drag.Get();
    p.data.pointerPressRaycast = p.pressRaycast.Get();
    p.data.pointerCurrentRaycast = p.current.Get();
    p.data.used = false;
}

Pointer* Find(int id) {
    for (Pointer& p : state().pointers) {
        if (p.live && p.data.pointerId == id) {
            return &p;
        }
    }
    return nullptr;
}

Pointer& Create(int id) {
    State& s = state();
    for (Pointer& p : s.pointers) {
        if (!p.live) {
            p = Pointer{};
            p.live = true;
            p.data.pointerId = id;
            return p;
        }
    }
    s.pointers.emplace_back();
    Pointer& p = s.pointers.back();
    p.live = true;
    p.data.pointerId = id;
    return p;
}

// Counts quick presses on the same target, timed from press to press in unscaled time. Presses at
// 0.0, 0.2 and 0.6 seconds count 1, 2, 1, as the last gap of 0.4 exceeds the limit. A null target
// always counts 1.
int ClickCountFor(int pointerId, GameObject* target) {
    State& s = state();
    double now = Time::unscaledTime();
    for (LastClick& c : s.lastClicks) {
        if (c.pointerId == pointerId) {
            bool again = c.target.Get() == target && target && now - c.time <= kDoubleClickSeconds;
            c.count = again ? c.count + 1 : 1;
            c.target.Reset(target);
            c.time = now;
            return c.count;
        }
    }
    s.lastClicks.push_back({pointerId, Weak<GameObject>(target), now, 1});
    return 1;
}

void Press(Pointer& p, const Touch& t) {
    PointerEventData& d = p.data;
    d.position = t.position;
    d.pressPosition = t.position;
    d.delta = {};
    d.eligibleForClick = true;
    d.dragging = false;

    GameObject* hit = EventSystem::RaycastAt(t.position);
    p.current.Reset(hit);
    p.pressRaycast.Reset(hit);

    // Selection changes before the down event, so the old object gets OnDeselect first. Pressing
    // where no select handler is found clears the selection.
    GameObject* selectable = EventSystem::GetEventHandler<ISelectHandler>(hit);
    if (selectable != EventSystem::currentSelectedGameObject()) {
        EventSystem::SetSelectedGameObject(selectable);
    }

    GameObject* down = EventSystem::GetEventHandler<IPointerDownHandler>(hit);
    GameObject* click = EventSystem::GetEventHandler<IPointerClickHandler>(hit);
    GameObject* drag = EventSystem::GetEventHandler<IDragHandler>(hit);
    // An object that handles only clicks still counts as pressed, so it can receive the up event
    // and a click count.
    p.press.Reset(down ? down : click);
    p.click.Reset(click);
    p.drag.Reset(drag);
    d.clickCount = ClickCountFor(d.pointerId, p.press.Get());

    Sync(p);
    Execute<IPointerDownHandler>(down, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
    // OnPointerDown may have destroyed the drag target, so it is read again through the weak
    // reference.
    Sync(p);
    Execute<IInitializePotentialDragHandler>(
        p.drag.Get(), [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(d); });
}

void Move(Pointer& p, const Touch& t) {
    PointerEventData& d = p.data;
    d.delta = t.position - d.position;
    d.position = t.position;
    if (!d.dragging && (d.position - d.pressPosition).Length() >= state().threshold) {
        // Travelling past the threshold rules out a click even when nothing takes the drag. From
        // (100, 100) to (106, 108) is a distance of 10, which meets the default threshold.
        d.eligibleForClick = false;
        if (GameObject* drag = p.drag.Get()) {
            Sync(p);
            Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
            // Set after the dispatch, so OnBeginDrag still sees dragging as false.
            d.dragging = true;
            // When another object takes the drag, such as a scroll view around a pressed button,
            // the pressed one gets its up event now. Clearing press keeps Release from sending a
            // second.
            if (p.press.Get() != drag) {
                Sync(p);
                Execute<IPointerUpHandler>(p.press.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
                p.press.Reset();
            }
        }
    }
    // Not an else branch: the movement that crosses the threshold is also delivered as the first
    // OnDrag.
    if (d.dragging && d.delta != Vector2{}) {
        Sync(p);
        Execute<IDragHandler>(p.drag.Get(), [&](IDragHandler& h) { h.OnDrag(d); });
    }
}

// Sends up, then click, then end of drag. A cancelled pointer still gets up and end of drag, so
// handlers can leave their pressed or dragging state; only the click is withheld.
void Release(Pointer& p, bool canceled) {
    PointerEventData& d = p.data;
    GameObject* hit = EventSystem::RaycastAt(d.position);
    p.current.Reset(hit);
    Sync(p);
    Execute<IPointerUpHandler>(p.press.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
    if (!canceled && d.eligibleForClick) {
        GameObject* click = p.click.Get();
        // The click handler found at the release point must be the one found at press, so sliding
        // off a button before releasing does not click it.
        if (click && EventSystem::GetEventHandler<IPointerClickHandler>(hit) == click) {
            Sync(p);
            Execute<IPointerClickHandler>(click, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
        }
    }
    if (d.dragging) {
        Sync(p);
        Execute<IEndDragHandler>(p.drag.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(d); });
        d.dragging = false;
    }
    // Last, so GetPointer still finds this pointer while the handlers run.
    p.live = false;
}

/// A wheel turn goes to the nearest scroll handler above whatever is under the pointer.
void Scroll() {
    const Vector2 delta = Input::mouseScrollDelta();
    if (delta == Vector2{}) {
        return;
    }
    // A throwaway event that takes no Pointer slot; id -1 marks it as not tied to a finger.
    PointerEventData d;
    d.pointerId = -1;
    d.position = Input::mouseScrollPosition();
    d.scrollDelta = delta;
    GameObject* hit = EventSystem::RaycastAt(d.position);
    d.pointerCurrentRaycast = hit;
    Execute<IScrollHandler>(EventSystem::GetEventHandler<IScrollHandler>(hit),
                            [&](IScrollHandler& h) { h.OnScroll(d); });
}

}  // namespace

EventSystem* EventSystem::current() {
    return state().component;
}

float EventSystem::dragThreshold() {
    return state().threshold;
}

void EventSystem::SetDragThreshold(float pixels) {
    state().threshold = std::max(0.f, pixels);
}

int EventSystem::pixelDragThreshold() const {
    return threshold_;
}

void EventSystem::SetPixelDragThreshold(int pixels) {
    threshold_ = std::max(0, pixels);
    // Only the current component drives the shared threshold; others keep their value until they
    // are enabled.
    if (state().component == this) {
        SetDragThreshold(static_cast<float>(threshold_));
    }
}

void EventSystem::OnEnable() {
    Install();
    // The component enabled last takes over. When it is disabled, current() becomes null but its
    // threshold stays in force.
    state().component = this;
    SetDragThreshold(static_cast<float>(threshold_));
}

void EventSystem::OnDisable() {
    if (state().component == this) {
        state().component = nullptr;
    }
}

GameObject* EventSystem::RaycastAt(Vector2 canvasPoint) {
    Graphic* g = UiDrawList::RaycastTop(canvasPoint);
    return g ? g->gameObject() : nullptr;
}

bool EventSystem::IsPointerOverGameObject(int pointerId) {
    const Touch* t = Input::FindTouch(pointerId);
    return t && RaycastAt(t->position) != nullptr;
}

const PointerEventData* EventSystem::GetPointer(int pointerId) {
    Pointer* p = Find(pointerId);
    if (!p) {
        return nullptr;
    }
    Sync(*p);
    // Points into a reused slot, so the contents change with later events; read it at once and do
    // not keep it.
    return &p->data;
}

GameObject* EventSystem::currentSelectedGameObject() {
    return state().selected.Get();
}

void EventSystem::SetSelectedGameObject(GameObject* object) {
    State& s = state();
    GameObject* old = s.selected.Get();
    if (old == object) {
        return;
    }
    // Stored before the handlers run, so a nested call sees the new selection. If OnDeselect
    // selects something else, the check below skips the outdated OnSelect.
    s.selected.Reset(object);
    Execute<IDeselectHandler>(old, [](IDeselectHandler& h) { h.OnDeselect(); });
    if (s.selected.Get() == object) {
        Execute<ISelectHandler>(object, [](ISelectHandler& h) { h.OnSelect(); });
    }
}

// Dispatches straight to the target without a raycast or a search through its parents; false means
// it has no usable click handler.
bool EventSystem::Click(GameObject* target) {
    PointerEventData d;
    d.pointerId = -1;
    d.clickCount = 1;
    d.pointerPress = target;
    d.pointerCurrentRaycast = target;
    return Execute<IPointerClickHandler>(target, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
}

void EventSystem::Process() {
    State& s = state();
    int n = Input::touchCount();
    for (int i = 0; i < n; ++i) {
        const Touch& t = Input::GetTouch(i);
        Pointer* p = Find(t.fingerId);
        if (t.phase == TouchPhase::Began) {
            if (p) {
                Release(*p, true);  // a finger that never ended
            }
            Press(Create(t.fingerId), t);
            continue;
        }
        if (!p) {
            continue;  // the finger went down before the event system ran
        }
        // The position is compared too, because a finger can end at a new place; Move then runs
        // before Release, which raycasts at the stored position.
        if (t.phase == TouchPhase::Moved || t.position != p->data.position) {
            Move(*p, t);
        } else {
            p->data.delta = {};
        }
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
            Release(*p, t.phase == TouchPhase::Canceled);
        }
    }
    // Pointers whose finger vanished without an end (input reset) are cancelled.
    for (Pointer& p : s.pointers) {
        if (p.live && !Input::FindTouch(p.data.pointerId)) {
            Release(p, true);
        }
    }
    Scroll();
}

void EventSystem::Install() {
    State& s = state();
    // Canvases and EventSystem components both call this when enabled; the flag keeps the stage
    // from being added twice, which would run Process twice a frame.
    if (s.installed) {
        return;
    }
    s.installed = true;
    Input::Install();
    LayoutRebuilder::Install();
    Engine::AddStage(FrameStage::Events, [] { Process(); });
}

// Drops pointers, click history and selection without calling any handler. The threshold, current
// component and installed stage stay.
void EventSystem::Reset() {
    State& s = state();
    for (Pointer& p : s.pointers) {
        p = Pointer{};
    }
    s.lastClicks.clear();
    s.selected.Reset();
}

}  // namespace engine
