/*
 * Puts up the title screen, then the account popup, and sets up sound last; Clear ends what would
 * otherwise keep running.
 */
#include "game/views/loading/LoadingScene.h"

#include "engine/log/Log.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/tween/TweenManager.h"
#include "game/present/SoundManager.h"
#include "game/present/UIManager.h"
#include "game/state/Managers.h"
#include "game/views/loading/Scene_LoadingTitle.h"
#include "game/views/popups/Popup_Account.h"

void LoadingScene::Init() {
    BaseScene::Init();
    sceneType = Define::Scene::Loading;
    UIManager& ui = Managers::UI();
    if (Scene_LoadingTitle* title = ui.ShowSceneUI<Scene_LoadingTitle>()) {
        title->Init();
    }
    if (Popup_Account* account = ui.ShowPopupUI<Popup_Account>()) {
        account->Init();
    }
    Managers::Sound().Init();
}

void LoadingScene::Clear() {
    engine::StopAllRoutines(this);
    // The title's caption fade loops without end and so never finishes by itself; this call also
    // ends tweens started by other objects.
    engine::tween::KillAll();
    engine::log::Info("Loading Scene Clear.");
}
