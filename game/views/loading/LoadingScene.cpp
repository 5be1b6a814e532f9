/*
 * Shows the title screen and picks the way the player signs in. When a profile file exists on
 * disk, a routine authenticates without any input and hands the account to the NetworkManager;
 * without the file the account popup opens at once. The routine ends at that same popup, with an
 * error on it, when it cannot finish. Clear stops the routine along with the tweens.
 */
#include "game/views/loading/LoadingScene.h"

#include <filesystem>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/platform/SignIn.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/routine/Waits.h"
#include "engine/tween/TweenManager.h"
#include "game/backend/NetworkManager.h"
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
    if (std::filesystem::exists(engine::SignIn::ProfilePath())) {
        engine::StartRoutine(this, SignInByItself());
    } else if (Popup_Account* account = ui.ShowPopupUI<Popup_Account>()) {
        account->Init();
    }
    Managers::Sound().Init();
}

engine::Routine LoadingScene::SignInByItself() {
    // One frame for the root's managers to have started.
    co_await engine::NextFrame();
    engine::SignIn::Result signedIn = engine::SignIn::Authenticate();
    engine::GameObject* root = engine::World::Get().Find("@Managers");
    NetworkManager* network = root ? root->GetComponent<NetworkManager>() : nullptr;
    // Both parts are needed: a successful sign-in without a NetworkManager to take the account
    // also falls through to the popup.
    if (signedIn.success && network) {
        engine::log::Info("Signed in by itself with the local profile");
        network->SetAccount(signedIn.playerId, signedIn.secret);
        co_return;
    }
    // The profile is there but cannot be used: the popup says so and offers the button.
    if (Popup_Account* account = Managers::UI().ShowPopupUI<Popup_Account>()) {
        account->Init();
        account->ShowSignInError();
    }
}

void LoadingScene::Clear() {
    engine::StopAllRoutines(this);
    engine::tween::KillAll();
    engine::log::Info("Loading Scene Clear.");
}
