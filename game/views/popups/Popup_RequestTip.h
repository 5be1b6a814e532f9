#pragma once

#include "game/present/UI_Popup.h"

/// How to update the game, shown from Popup_RequestVersion's help button; "확인" closes it.
class Popup_RequestTip : public UI_Popup {
public:
    BUNGEO_ENUM(Buttons, Btn_Close)

    const char* TypeName() const override { return "Popup_RequestTip"; }

    void Init() override;

private:
    void OnClickClose();
};
