#pragma once

#include "game/present/UI_Popup.h"

/// Asked from the pause: leave the day without a payout, or go back to the pause.
class Popup_CheckOut : public UI_Popup {
public:
    BUNGEO_ENUM(Buttons, Btn_No, Btn_Exit)

    const char* TypeName() const override { return "Popup_CheckOut"; }

    void Init() override;
    /// Closes only this popup; the pause stays.
    void OnClosePopup();
    /// Throws the day away (nothing is paid, nothing stays stored) and goes back to the lobby.
    void OnGameExit();
};
