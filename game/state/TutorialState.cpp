/*
 * Answers tutorial queries even when nothing is linked: Current then returns one shared object
 * that says no to everything, so callers need no null check.
 */
#include "game/state/TutorialState.h"

namespace {

class NoTutorial final : public TutorialState {
public:
    bool CheckTutorial() const override { return false; }
    bool CheckOverEqualSequence(Sequence) const override { return false; }
    bool CheckUnderEqualSequence(Sequence) const override { return false; }
    bool CheckEqualSequence(Sequence) const override { return false; }
};

}  // namespace

const TutorialState& TutorialState::Current() {
    static const NoTutorial none;
    return link ? *link : none;
}
