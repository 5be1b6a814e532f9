#pragma once

#include "game/present/UI_Popup.h"

/// Offered at the lobby's start when the backend held an unfinished day: play it on, or throw it
/// away and stay in the lobby.
class Popup_Continue : public UI_Popup {
public:
    BUNGEO_ENUM(Buttons, Btn_Enter, Btn_Exit)

    const char* TypeName() const override { return "Popup_Continue"; }

    void Init() override;
    void OnContinueGame();
    void OnExitGame();
};
