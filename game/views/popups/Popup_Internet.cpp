/*
 * Shows a failed connection with a retry and a quit button. Init binds the widgets and resets them
 * to the default message without a retry step, so SetMessage and SetRetry have to be called after
 * it. A retry step runs at most once, because the press moves it out of the popup.
 */
#include "game/views/popups/Popup_Internet.h"

#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/present/effects/UiSound.h"
#include "game/present/lang/Strings.h"

void Popup_Internet::Init() {
    UI_Popup::Init();
    Bind<engine::Text, Texts>();
    Bind<engine::Button, Buttons>();
    BindEvent(GetButton(Buttons::Btn_Retry), this, &Popup_Internet::OnClickRetry);
    BindEvent(GetButton(Buttons::Btn_Quit), this, &Popup_Internet::OnClickQuit);
    SetMessage({});
    SetRetry(nullptr);
}

void Popup_Internet::SetMessage(const std::string& message) {
    if (engine::Text* text = GetText(Texts::Text_Message)) {
        text->SetText(message.empty() ? Tr(kDefaultMessage) : message);
    }
}

std::string Popup_Internet::message() const {
    engine::Text* text = GetText(Texts::Text_Message);
    // Reads back what is on screen, so after an empty SetMessage this is the translated default,
    // not an empty string.
    return text ? text->text() : std::string();
}

void Popup_Internet::SetRetry(std::function<void()> retry) {
    retry_ = std::move(retry);
    if (engine::Button* button = GetButton(Buttons::Btn_Retry)) {
        // An empty function converts to false, which hides the button.
        button->gameObject()->SetActive(static_cast<bool>(retry_));
    }
}

void Popup_Internet::OnClickRetry() {
    PlayEffectSound("SFX/NormalButtonDown");
    // Closing destroys this popup at the end of the frame; the step runs now and may open a new one.
    std::function<void()> retry = std::move(retry_);
    ClosePopupUI();
    if (retry) {
        retry();
    }
}

void Popup_Internet::OnClickQuit() {
    PlayEffectSound("SFX/NormalButtonDown");
    engine::Input::InjectQuit();
}
