#pragma once

#include <string_view>

#include "engine/core/Object.h"
#include "engine/routine/Routine.h"
#include "engine/routine/RoutineHandle.h"
#include "game/state/Bound.h"
#include "game/state/TutorialState.h"
#include "game/tutorial/TutorialScreen.h"

class Tutorial_Speech;

/// The scripted first day: eighteen steps from `Welcome` to `God`, each one line in a speech panel
/// and, for most, a wait until the player has done what the line asks. The waits run on the root's
/// routine runner, so they outlive the panel that started them. Entered only forwards, once.
class TutorialManager : public TutorialState {
public:
    /// The tutorial screen while it is on show (`Scene_Tutorial` puts itself here).
    ViewSlot<TutorialScreen> screen;
    /// The grill and the guests as the waits ask them; the root binds it.
    Bound<TutorialProbe> probe{"TutorialProbe"};

    /// The tutorial screen's managers are ready and the day is open: the first line.
    void Init();

    /// Makes `next` the current step and shows its line (nothing is shown beyond `God`).
    void ChangeSequence(Sequence next);
    /// The player tapped the panel away: it goes, and the step waits or moves on.
    void ChangeEvent(Tutorial_Speech* target);
    /// Moves on to the next step at once, dropping the current line and wait.
    void Pass();
    /// Both skip buttons: the tutorial counts as done, the day is dropped, the lobby opens.
    void Skip();
    /// The tutorial screen goes: a running wait stops with it.
    void Clear();

    Sequence curSequence() const { return curSequence_; }
    Sequence GetMaxSeqeunce() const { return Sequence::MaxCount; }
    /// The line of `step`; empty beyond `God`.
    static std::string_view Script(Sequence step);

    // Queries other parts hold back on; each is false outside the tutorial screen (the backend
    // state is not Tutorial).
    bool CheckTutorial() const override;
    bool CheckOverEqualSequence(Sequence step) const override;
    bool CheckUnderEqualSequence(Sequence step) const override;
    bool CheckEqualSequence(Sequence step) const override;

private:
    /// The steps that move on as soon as their line is tapped away.
    static bool AdvancesAtOnce(Sequence step);
    void Advance();
    void StopWait();
    /// The step's wait: its pulses and holds lifted, its condition, then what it does after.
    engine::Routine StepWait(Sequence step);
    /// Starts (`on`) or stops what the step points at; starting also lifts the holds it teaches.
    static void SetPulses(Sequence step, bool on);
    bool Done(Sequence step) const;
    void AfterWait(Sequence step);
    static void StoreDone();

    Sequence curSequence_ = Sequence::Welcome;
    engine::Weak<Tutorial_Speech> panel_;
    engine::RoutineHandle wait_;
};
