#pragma once

#include "game/state/Define.h"

/// What the tutorial screen offers the steps: its area buttons, the heat control and the pulses
/// that point at what a line asks for. `Scene_Tutorial` implements it and puts itself in
/// `TutorialManager.screen` while it is on show.
class TutorialScreen {
public:
    virtual ~TutorialScreen() = default;

    /// Shows or hides the two area buttons (the skip button stays).
    virtual void AllActiveButton(bool b) = 0;
    /// The base area's gas button takes touches only when `b`.
    virtual void SetActiveGasButton(bool b) = 0;
    /// 1 shows the guest area, 0 the grill.
    virtual float GetScrollValue() const = 0;

    // Pulses (real time, endless) and their stops; each stop puts the scale back to 1.
    virtual void TutorialGasEffect() = 0;
    virtual void StopGasEffect() = 0;
    virtual void TutorialButtonEffect() = 0;
    virtual void StopButtonEffect() = 0;
    /// The pans that the grill step `step` (Dough, Topping or Flipper) asks the player to touch.
    virtual void TutorialPanEffect(Define::TutorialSequence step) = 0;
    virtual void StopPanEffect() = 0;
    /// The first guest's patience bar, then its give button.
    virtual void TutorialGuestEffect() = 0;
    virtual void StopGuestEffect() = 0;
    virtual void TutorialGiveEffect() = 0;
};

/// The grill and the guests as the tutorial's waits see them; they sit beside the tutorial, so the
/// root answers.
class TutorialProbe {
public:
    virtual ~TutorialProbe() = default;
    /// Whether some pastry on the grill is in `state`.
    virtual bool AnyPastryIn(Define::BurnState state) const = 0;
    /// Whether the first guest at the order zone is selected.
    virtual bool FirstGuestSelected() const = 0;
};
