#pragma once

#include "engine/ui/PointerEventData.h"

namespace engine {

// Pointer handler interfaces. A component implements the ones it needs; the event system sends
// each event to the nearest object, from the hit raycast target upwards, that has an active and
// enabled component with the interface.

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};

class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    /// Sent to the object that got the down event, wherever the pointer is released.
    virtual void OnPointerUp(PointerEventData& e) = 0;
};

class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    /// Press and release on the same handler without a drag in between.
    virtual void OnPointerClick(PointerEventData& e) = 0;
};

class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    /// At press time, on the object that would receive the drag (a scroll view stops its inertia).
    virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};

class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};

class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};

class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};

class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    /// A mouse-wheel turn over this object (the nearest scroll handler from the target upwards).
    virtual void OnScroll(PointerEventData& e) = 0;
};

class ISelectHandler {
public:
    virtual ~ISelectHandler() = default;
    /// The object became the event system's selected object (pressed, or selected by code).
    virtual void OnSelect() = 0;
};

class IDeselectHandler {
public:
    virtual ~IDeselectHandler() = default;
    /// Another object (or none) was selected; a text field stops editing here.
    virtual void OnDeselect() = 0;
};

}  // namespace engine
