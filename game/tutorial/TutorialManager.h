#pragma once

#include "game/state/TutorialState.h"

/// The scripted first day.
// Filled in with the tutorial.
class TutorialManager : public TutorialState {
public:
    void Init() {}

    Sequence curSequence() const { return curSequence_; }

    // Queries other parts hold back on; each is false outside the tutorial screen (the backend
    // state is not Tutorial).
    bool CheckTutorial() const override;
    bool CheckOverEqualSequence(Sequence step) const override;
    bool CheckUnderEqualSequence(Sequence step) const override;
    bool CheckEqualSequence(Sequence step) const override;
    Sequence GetMaxSeqeunce() const { return Sequence::MaxCount; }

private:
    Sequence curSequence_ = Sequence::Welcome;
};
