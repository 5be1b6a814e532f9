/*
 * Drives the offer to resume or give up an open day with two flags and a message. While
 * confirming_ is set, the enter button takes the question back and the abandon button goes through
 * with it; while abandoning_ is set, presses change nothing until the service answers. ShowState
 * redraws the texts from this state, so it has to follow a change that should be seen.
 */
#include "game/views/popups/Popup_Continue.h"

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/backend/BackendManager.h"
#include "game/present/effects/UiSound.h"
#include "game/present/lang/Strings.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"
#include "game/state/SaveData.h"

void Popup_Continue::Init() {
    UI_Popup::Init();
    Bind<engine::Button, Buttons>();
    Bind<engine::Text, Texts>();
    BindEvent(GetButton(Buttons::Btn_Enter), this, &Popup_Continue::OnContinueGame);
    BindEvent(GetButton(Buttons::Btn_Abandon), this, &Popup_Continue::OnExitGame);
    BindEvent(GetButton(Buttons::Btn_Close), this, &Popup_Continue::OnClose);
    confirming_ = false;
    ShowState();
}

void Popup_Continue::ShowState() {
    if (engine::Text* message = GetText(Texts::Text_Message)) {
        std::string text = Tr(confirming_ ? kConfirm : kOffer);
        if (!problem_.empty()) {
            text = problem_;
        }
        message->SetText(text);
    }
    if (engine::Text* enter = GetText(Texts::Text_Enter)) {
        enter->SetText(Tr(confirming_ ? "common.back" : "continue.enter"));
    }
}

void Popup_Continue::OnContinueGame() {
    PlayEffectSound("SFX/NormalButtonDown");
    if (abandoning_) {
        return;
    }
    if (confirming_) {
        confirming_ = false;
        problem_.clear();
        ShowState();
        return;
    }
    GameManager& game = Managers::Game();
    SaveData* day = game.SaveData();
    // With no stored day there is nothing to resume, so the popup closes and the scene stays.
    if (!day) {
        ClosePopupUI();
        return;
    }
    // A warning that was on screen when the day was stored is long gone; left set, it would
    // hold back every warning and rush of the rest of the day.
    day->isTimeCheck = false;
    game.ChangeScene(Define::Scene::Game);
}

void Popup_Continue::OnExitGame() {
    PlayEffectSound("SFX/NormalButtonDown");
    if (abandoning_) {
        return;
    }
    if (!confirming_) {
        confirming_ = true;
        ShowState();
        return;
    }
    // Set before the request, so that even an answer given during the call finds it set and clears
    // it.
    abandoning_ = true;
    const SaveData* day = Managers::Game().SaveData();
    const std::string dayId = day ? day->dayId : std::string();
    // The answer may come after the popup is gone, so the callback holds it weakly and then does
    // nothing.
    Managers::Backend().AbandonDay(
        dayId, [self = engine::Weak<Popup_Continue>(this)](const BackendManager::DayOutcome& outcome) {
            Popup_Continue* popup = self.Get();
            if (!popup) {
                return;
            }
            popup->abandoning_ = false;
            // A refusal goes back to the first step, so giving up takes two presses again.
            if (outcome.error) {
                popup->confirming_ = false;
                popup->problem_ = outcome.message;
                popup->ShowState();
                return;
            }
            popup->ClosePopupUI();
        });
}

void Popup_Continue::OnClose() {
    PlayEffectSound("SFX/NormalButtonDown");
    if (!abandoning_) {
        ClosePopupUI();
    }
}
