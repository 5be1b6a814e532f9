/*
 * Keeps, for clicks and for drags, an event that calls the handlers and a list that maps each key
 * to its listener id. Bind and Unbind change both together, so a key can be traced back to the
 * listener to remove. Pointer callbacks then invoke the event.
 */
#include "game/present/UI_EventHandler.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/Selectable.h"

engine::UIEvent<engine::PointerEventData&>* UI_EventHandler::EventOf(Define::UIEvent type) {
    switch (type) {
        case Define::UIEvent::Click:
            return &OnClickHandler;
        case Define::UIEvent::Drag:
            return &OnDragHandler;
    }
    return nullptr;
}

// Must cover the same kinds as EventOf: Bind and Unbind check only EventOf for null before they
// dereference this result.
std::vector<UI_EventHandler::Bound>* UI_EventHandler::ListOf(Define::UIEvent type) {
    switch (type) {
        case Define::UIEvent::Click:
            return &clickBound_;
        case Define::UIEvent::Drag:
            return &dragBound_;
    }
    return nullptr;
}

void UI_EventHandler::Bind(Define::UIEvent type, HandlerKey key, Handler fn) {
    auto* event = EventOf(type);
    // An empty function is ignored before Unbind runs, so a handler already bound under the key
    // stays.
    if (!event || !fn) {
        return;
    }
    Unbind(type, key);
    ListOf(type)->push_back({key, event->AddListener(std::move(fn))});
}

void UI_EventHandler::Unbind(Define::UIEvent type, HandlerKey key) {
    auto* event = EventOf(type);
    if (!event) {
        return;
    }
    std::vector<Bound>& list = *ListOf(type);
    // Listeners are removed while the list still holds their ids; erasing the entries first would
    // lose them.
    for (const Bound& b : list) {
        if (b.key == key) {
            event->RemoveListener(b.id);
        }
    }
    std::erase_if(list, [&](const Bound& b) { return b.key == key; });
}

int UI_EventHandler::handlerCount(Define::UIEvent type) const {
    // EventOf is not const, hence the cast; only the count is read, which includes listeners added
    // directly to the public event.
    auto* event = const_cast<UI_EventHandler*>(this)->EventOf(type);
    return event ? event->listenerCount() : 0;
}

void UI_EventHandler::OnPointerClick(engine::PointerEventData& e) {
    // A locked button takes no touches: its bound handlers must not run either.
    if (auto* selectable = gameObject()->GetComponent<engine::Selectable>();
        selectable && !selectable->IsInteractable()) {
        return;
    }
    OnClickHandler.Invoke(e);
}

void UI_EventHandler::OnDrag(engine::PointerEventData& e) {
    OnDragHandler.Invoke(e);
}
