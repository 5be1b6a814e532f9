/*
 * Wires a popup's close button, which plays a click if the playSfx hook is set, then closes the
 * popup.
 */
#include "game/ui/Popup_RequestTip.h"

#include "engine/ui/Button.h"
#include "game/core/GameLinks.h"

void Popup_RequestTip::Init() {
    UI_Popup::Init();
    Bind<engine::Button, Buttons>();
    BindEvent(GetButton(Buttons::Btn_Close), this, &Popup_RequestTip::OnClickClose);
}

void Popup_RequestTip::OnClickClose() {
    if (GameLinks::playSfx) {
        GameLinks::playSfx("SFX/NormalButtonDown");
    }
    ClosePopupUI();
}
