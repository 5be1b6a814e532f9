#pragma once

#include "engine/ui/EventHandlers.h"
#include "engine/ui/ScrollRect.h"

/// A scroll view that the player cannot drag: the game screen moves between its guest and grill
/// areas only by its view buttons, so a drag across the pans never scrolls the screen. Template
/// settings are those of "ScrollRect".
class ScrollRectExtension : public engine::ScrollRect,
                            public engine::IPointerDownHandler,
                            public engine::IPointerUpHandler {
public:
    const char* TypeName() const override { return "ScrollRectExtension"; }

    void OnInitializePotentialDrag(engine::PointerEventData&) override {}
    void OnBeginDrag(engine::PointerEventData&) override {}
    void OnDrag(engine::PointerEventData&) override {}
    void OnEndDrag(engine::PointerEventData&) override {}
    void OnPointerDown(engine::PointerEventData&) override {}
    void OnPointerUp(engine::PointerEventData&) override {}

    bool isDrag = false;
    bool isTouch = false;
};
