/*
 * Offers two ways out of the check-out question: one closes the popup, the other clears the day
 * and changes to the lobby.
 */
#include "game/views/popups/Popup_CheckOut.h"

#include "engine/ui/Button.h"
#include "game/present/effects/UiSound.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"

void Popup_CheckOut::Init() {
    UI_Popup::Init();
    Bind<engine::Button, Buttons>();
    BindEvent(GetButton(Buttons::Btn_No), this, &Popup_CheckOut::OnClosePopup);
    BindEvent(GetButton(Buttons::Btn_Exit), this, &Popup_CheckOut::OnGameExit);
}

void Popup_CheckOut::OnClosePopup() {
    PlayEffectSound("SFX/NormalButtonDown");
    ClosePopupUI();
}

void Popup_CheckOut::OnGameExit() {
    PlayEffectSound("SFX/NormalButtonDown");
    GameManager& game = Managers::Game();
    // The day is cleared before the scene changes, so the lobby does not start with it still held.
    game.ClearGame();
    game.ChangeSequence(GameManager::GameSequence::Server);
    game.ChangeScene(Define::Scene::Lobby);
}
