#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/EventHandlers.h"

namespace engine {

class Graphic;

/// Base of the controls a player presses (Button, Toggle, Slider, Scrollbar, Dropdown,
/// InputField): the interactable flag and the colour tint of the target graphic (by default the
/// graphic on the same object). The tint goes into Graphic::tint(), so code that sets the
/// graphic's colour and the pressed look do not fight.
class Selectable : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
public:
    enum class Transition { None, ColorTint };
    struct ColorBlock {
        Color normalColor = Color::white();
        Color highlightedColor = Color::FromBytes(245, 245, 245);
        Color pressedColor = Color::FromBytes(200, 200, 200);
        Color selectedColor = Color::FromBytes(245, 245, 245);
        Color disabledColor = Color::FromBytes(200, 200, 200, 128);
        float colorMultiplier = 1;
    };
    enum class State { Normal, Pressed, Disabled };

    ~Selectable() override;

    bool interactable() const { return interactable_; }
    void SetInteractable(bool value);
    /// Interactable, and no enabled CanvasGroup above forbids interaction.
    bool IsInteractable() const;

    Graphic* targetGraphic() const { return targetGraphic_.Get(); }
    void SetTargetGraphic(Graphic* g);
    Transition transition() const { return transition_; }
    void SetTransition(Transition t);
    const ColorBlock& colors() const { return colors_; }
    void SetColors(const ColorBlock& c);

    State currentState() const;

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnSelect() override {}
    void OnDeselect() override {}

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    bool pressed() const { return pressed_; }
    /// Puts the tint of the current state on the target graphic.
    void ApplyTint();
    /// Keeps the tint in step with the state (a CanvasGroup above may change at any time). Every
    /// live selectable gets this once a frame, right after the update walk, from a list of its own,
    /// so a screen full of buttons costs the walk nothing.
    void RefreshTint();

private:
    bool interactable_ = true;
    bool pressed_ = false;
    Weak<Graphic> targetGraphic_;
    Transition transition_ = Transition::ColorTint;
    ColorBlock colors_;
    State shown_ = State::Normal;
    uint64_t treeSeen_ = 0;
    uint64_t groupsSeen_ = 0;
};

}  // namespace engine
