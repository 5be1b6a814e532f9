/*
 * Shows a notice whose close button plays the click sound and closes it; Init has to bind that
 * button first.
 */
#include "game/views/popups/Popup_RequestTip.h"

#include "engine/ui/Button.h"
#include "game/present/effects/UiSound.h"

void Popup_RequestTip::Init() {
    UI_Popup::Init();
    Bind<engine::Button, Buttons>();
    BindEvent(GetButton(Buttons::Btn_Close), this, &Popup_RequestTip::OnClickClose);
}

void Popup_RequestTip::OnClickClose() {
    PlayEffectSound("SFX/NormalButtonDown");
    ClosePopupUI();
}
