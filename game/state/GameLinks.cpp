/*
 * Empties every link, after which callers that test a link before calling simply skip it. The
 * links are static, so one left out here would keep its old target.
 */
#include "game/state/GameLinks.h"

#include "game/state/ISkillHandler.h"

void GameLinks::Reset() {
    showPopup = nullptr;
    showTimeLimit = nullptr;
    refreshTimerUI = nullptr;
    refreshLevelUI = nullptr;
    refreshWaitUI = nullptr;
    refreshLobbyGasCount = nullptr;
    currentSceneName = nullptr;
    playSfx = nullptr;
    guestWaitOrVisit = nullptr;
    activeGuestCount = nullptr;
    playAd = nullptr;
    skillHandler = nullptr;
    offerableSkillCount = nullptr;
    playGoldUpper = nullptr;
    setBackendState = nullptr;
    backendSaveDataClear = nullptr;
    checkInternetSave = nullptr;
    changeScene = nullptr;
    runWhen = nullptr;
}
