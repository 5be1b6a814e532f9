#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

class GameObject;

/// Turns the frame's touches into pointer events on the UI (FrameStage::Events, after input and
/// before the behaviours' Update). One pointer per finger, pointerId = fingerId.
///
/// A touch that begins hits the topmost raycast target under it (see UiDrawList for the order;
/// only enabled graphics with raycastTarget on, on active objects, inside their Masks, without a
/// CanvasGroup that stops raycasts). From there the event goes up the hierarchy to the nearest
/// object with a handler of its kind (every such component of that object receives it):
/// - down: IPointerDownHandler; up: the same object, wherever the finger is released;
/// - click: IPointerClickHandler, when the finger is released over the same click handler it
///   went down on and has not moved more than the drag threshold from where it went down;
/// - drag: IBeginDragHandler / IDragHandler / IEndDragHandler of the nearest drag handler, once
///   the finger has moved beyond the threshold (a button inside a scroll view lets the scroll
///   view drag; the click is then cancelled).
///
/// The state lives in the engine, not in this component: a scene's "@EventSystem" object carries
/// the component for its settings, and events flow with or without it.
class EventSystem : public Behaviour {
public:
    const char* TypeName() const override { return "EventSystem"; }

    /// The enabled component, if a scene has one.
    static EventSystem* current();

    /// In canvas pixels; 10 unless a component sets it.
    static float dragThreshold();
    static void SetDragThreshold(float pixels);
    int pixelDragThreshold() const;
    void SetPixelDragThreshold(int pixels);

    /// True when the pointer is on the screen this frame and a UI raycast target is under it.
    static bool IsPointerOverGameObject(int pointerId);
    /// The raycast target under a canvas point, or null.
    static GameObject* RaycastAt(Vector2 canvasPoint);
    /// The live data of a pointer that is down, or null.
    static const PointerEventData* GetPointer(int pointerId);

    /// The selected object (a text field being edited, the last pressed control), or null.
    static GameObject* currentSelectedGameObject();
    /// Sends OnDeselect to the old selection's handlers and OnSelect to the new one's.
    static void SetSelectedGameObject(GameObject* object);

    /// Sends a click to every click handler of `target` (not its ancestors), as a tap released on
    /// it would: for keyboard shortcuts. False when it has none that is active and enabled.
    static bool Click(GameObject* target);

    /// Runs one frame of pointer events (FrameStage::Events).
    static void Process();
    /// Registers Process (idempotent; done when the first canvas or event system is enabled).
    static void Install();
    /// Forgets every pointer and the selection (tests, scene changes).
    static void Reset();

    /// The nearest object from `start` upwards with an active and enabled component of
    /// interface T, or null.
    template <class T>
    static GameObject* GetEventHandler(GameObject* start);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    int threshold_ = 10;
};

}  // namespace engine

#include "engine/core/GameObject.h"

namespace engine {

template <class T>
GameObject* EventSystem::GetEventHandler(GameObject* start) {
    for (GameObject* o = start; o; o = o->parent()) {
        for (const auto& c : o->components()) {
            if (!dynamic_cast<T*>(c.get()) || !c->IsAlive()) {
                continue;
            }
            if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !b->isActiveAndEnabled()) {
                continue;
            }
            return o;
        }
    }
    return nullptr;
}

}  // namespace engine
