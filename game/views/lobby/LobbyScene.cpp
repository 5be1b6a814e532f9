/*
 * Sets up the lobby in order: currency request, screen, lobby managers, backend state, music. It
 * ends by offering the attendance popup at most once per local calendar day.
 */
#include "game/views/lobby/LobbyScene.h"

#include "engine/log/Log.h"
#include "engine/time/LocalClock.h"
#include "game/backend/BackendManager.h"
#include "game/present/SoundManager.h"
#include "game/present/UIManager.h"
#include "game/state/GameData.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"
#include "game/views/lobby/Scene_Lobby.h"

void LobbyScene::Init() {
    BaseScene::Init();
    sceneType = Define::Scene::Lobby;
    BackendManager& backend = Managers::Backend();
    backend.GetVirtualCurrencies();
    UIManager& ui = Managers::UI();
    if (Scene_Lobby* lobby = ui.ShowSceneUI<Scene_Lobby>()) {
        lobby->Init();
    }
    Managers::Lobby_Init();
    backend.nowState = BackendManager::State::Lobby;
    Managers::Sound().Play("BGM/Main", Define::Sound::Bgm, 1);
    GameManager& game = Managers::Game();
    const GameData* record = game.GameData();
    const engine::DateTime today = engine::LocalClock::Now().Date();
    // The date is kept in GameManager, not here, so coming back to the lobby on the same day does
    // not offer the popup again. Without a record nothing is marked, and a later entry can still
    // offer it.
    if (record && !record->attendance_check && game.attendanceOfferedOn != today) {
        game.attendanceOfferedOn = today;
        if (UI_Popup* attendance = ui.ShowPopupUI<UI_Popup>("Popup_Attendance")) {
            attendance->Init();
        }
    }
}

void LobbyScene::Clear() {
    engine::log::Info("Lobby Scene Clear.");
}
