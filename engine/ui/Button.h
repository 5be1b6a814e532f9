#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

/// Calls onClick when clicked while interactable.
class Button : public Selectable, public IPointerClickHandler {
public:
    const char* TypeName() const override { return "Button"; }

    UIEvent<> onClick;

    void OnPointerClick(PointerEventData& e) override;
    /// What a click does, for code and keyboard shortcuts.
    void Press();
};

}  // namespace engine
