#include "game/tutorial/TutorialManager.h"

#include "game/backend/BackendManager.h"
#include "game/state/Managers.h"

bool TutorialManager::CheckTutorial() const {
    return Managers::Backend().nowState == BackendManager::State::Tutorial;
}

bool TutorialManager::CheckOverEqualSequence(Sequence step) const {
    return CheckTutorial() && curSequence_ >= step;
}

bool TutorialManager::CheckUnderEqualSequence(Sequence step) const {
    return CheckTutorial() && curSequence_ <= step;
}

bool TutorialManager::CheckEqualSequence(Sequence step) const {
    return CheckTutorial() && curSequence_ == step;
}
