#pragma once

#include <string>

#include "game/present/UI_Popup.h"

/// Asks the player to update to the published version. It has no close action: it stays until the
/// scene changes.
class Popup_RequestVersion : public UI_Popup {
public:
    BUNGEO_ENUM(Texts, Text_RequestVersion)
    BUNGEO_ENUM(Buttons, Btn_Help, Btn_Store)

    const char* TypeName() const override { return "Popup_RequestVersion"; }

    void Init() override;
    void SetVersion(const std::string& newVersion, const std::string& nowVersion);

private:
    void OnClickHelp();
    void OnClickStore();
};
