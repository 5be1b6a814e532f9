/*
 * Wires the popup's two buttons: one only closes it, the other discards the day's record and
 * leaves for the lobby.
 */
#include "game/stand/Popup_CheckOut.h"

#include "engine/ui/Button.h"
#include "game/core/GameManager.h"
#include "game/core/Managers.h"
#include "game/ui/effects/UiSound.h"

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
    game.ClearGame();
    // Server sets the time scale back to 1, so a stopped clock is not carried over.
    game.ChangeSequence(GameManager::GameSequence::Server);
    game.ChangeScene(Define::Scene::Lobby);
}
