#include "engine/ui/Selectable.h"

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace engine {

namespace {

/// The selectables between OnEnable and OnDisable, in the order they became live.
std::vector<Selectable*>& LiveSelectables() {
    static std::vector<Selectable*> live;
    return live;
}

}  // namespace

Selectable::~Selectable() {
    // Gone without OnDisable (an object deleted outright): the refresh must not reach it.
    std::erase(LiveSelectables(), this);
}

void Selectable::SetInteractable(bool value) {
    if (interactable_ == value) {
        return;
    }
    interactable_ = value;
    if (!value) {
        // A press doesn't survive disabling, so enabling the control again mid-press shows it as
        // normal.
        pressed_ = false;
    }
    ApplyTint();
}

bool Selectable::IsInteractable() const {
    return interactable_ && CanvasGroup::InteractionAllowed(gameObject());
}

void Selectable::SetTargetGraphic(Graphic* g) {
    // Setting the same graphic again skips the reset to white.
    if (Graphic* old = targetGraphic_.Get(); old && old != g) {
        old->SetTint(Color::white());
    }
    targetGraphic_.Reset(g);
    ApplyTint();
}

void Selectable::SetTransition(Transition t) {
    transition_ = t;
    ApplyTint();
}

void Selectable::SetColors(const ColorBlock& c) {
    colors_ = c;
    ApplyTint();
}

Selectable::State Selectable::currentState() const {
    // Disabled wins over pressed, since a group above can forbid interaction while pressed_ is
    // still set.
    if (!IsInteractable()) {
        return State::Disabled;
    }
    return pressed_ ? State::Pressed : State::Normal;
}

void Selectable::ApplyTint() {
    // Recorded even without a graphic, so Update doesn't see the same difference again on later
    // passes.
    shown_ = currentState();
    Graphic* g = targetGraphic_.Get();
    if (!g) {
        return;
    }
    if (transition_ != Transition::ColorTint) {
        g->SetTint(Color::white());
        return;
    }
    Color c = shown_ == State::Disabled  ? colors_.disabledColor
              : shown_ == State::Pressed ? colors_.pressedColor
                                         : colors_.normalColor;
    // Channels are capped at 1 after multiplying: 0.8 with a multiplier of 2 gives 1, not 1.6.
    float m = colors_.colorMultiplier;
    g->SetTint(
        {std::min(1.f, c.r * m), std::min(1.f, c.g * m), std::min(1.f, c.b * m), std::min(1.f, c.a * m)});
}

void Selectable::Awake() {
    if (!targetGraphic_) {
        targetGraphic_.Reset(gameObject()->GetComponent<Graphic>());
    }
}

void Selectable::OnEnable() {
    static const bool installed = [] {
        // Before the routines (order 0): where the walk used to reach each selectable.
        Engine::AddStage(
            FrameStage::Routines,
            [] {
                auto& live = LiveSelectables();
                for (size_t i = 0; i < live.size(); ++i) {
                    live[i]->RefreshTint();
                }
            },
            -1);
        return true;
    }();
    (void)installed;
    LiveSelectables().push_back(this);
    ApplyTint();
}

void Selectable::OnDisable() {
    std::erase(LiveSelectables(), this);
    pressed_ = false;
    if (Graphic* g = targetGraphic_.Get()) {
        g->SetTint(Color::white());
    }
}

void Selectable::RefreshTint() {
    // The own flags retint at once when they change; what a group above allows can change only with
    // the tree or a group's flags, so the walk up to the groups waits for one of those.
    const uint64_t tree = TreeVersion();
    const uint64_t groups = CanvasGroup::InteractionVersion();
    if (tree == treeSeen_ && groups == groupsSeen_) {
        return;
    }
    treeSeen_ = tree;
    groupsSeen_ = groups;
    if (currentState() != shown_) {
        ApplyTint();
    }
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (!IsInteractable()) {
        return;
    }
    pressed_ = true;
    ApplyTint();
}

void Selectable::OnPointerUp(PointerEventData&) {
    // Cleared without asking IsInteractable, so a control disabled during the press doesn't stay
    // pressed.
    pressed_ = false;
    ApplyTint();
}

}  // namespace engine
