#include "game/views/popups/Popup_Continue.h"

#include "engine/ui/Button.h"
#include "game/present/effects/UiSound.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"
#include "game/state/SaveData.h"

void Popup_Continue::Init() {
    UI_Popup::Init();
    Bind<engine::Button, Buttons>();
    BindEvent(GetButton(Buttons::Btn_Enter), this, &Popup_Continue::OnContinueGame);
    BindEvent(GetButton(Buttons::Btn_Exit), this, &Popup_Continue::OnExitGame);
}

void Popup_Continue::OnContinueGame() {
    PlayEffectSound("SFX/NormalButtonDown");
    GameManager& game = Managers::Game();
    if (SaveData* day = game.SaveData()) {
        // A warning that was on screen when the day was stored is long gone; left set, it would
        // hold back every warning and rush of the rest of the day.
        day->isTimeCheck = false;
    }
    game.ChangeScene(Define::Scene::Game);
}

void Popup_Continue::OnExitGame() {
    PlayEffectSound("SFX/NormalButtonDown");
    Managers::Game().ClearGame();
    ClosePopupUI();
}
