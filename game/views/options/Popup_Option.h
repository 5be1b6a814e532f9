#pragma once

#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "game/present/UI_Popup.h"

class NetworkManager;

/// The options: the game tab (sound volumes and the frame rate), other settings, and the account
/// with the player's identifier and the game's version. Every change is applied and stored at once.
class Popup_Option : public UI_Popup {
public:
    BUNGEO_ENUM(Buttons, Btn_Sound, Btn_Etc, Btn_Account, Btn_Exit)
    BUNGEO_ENUM(Sliders, Slider_Bgm, Slider_Sfx)
    BUNGEO_ENUM(Texts, Text_Btn_Sound, Text_Btn_Etc, Text_Btn_Account, Text_AppVersion, Text_Id)
    BUNGEO_ENUM(Groups, GameGroup, EtcGroup, AccountGroup)
    BUNGEO_ENUM(Toggles, Toggle_30, Toggle_60)

    const char* TypeName() const override { return "Popup_Option"; }

    void Init() override;
    void SetTypeAndValueText(Texts type, const std::string& value);
    /// Shows tab `t` (0 game, 1 other, 2 account) and hides the others.
    void ChangeTab(int t);

    engine::Weak<NetworkManager> network;

private:
    /// The language, text-size and high-contrast toggles (found by path, beside the bound ones):
    /// shown as stored, then stored and applied at once on a change.
    void BindReadingToggles();
    engine::Toggle* FindToggle(std::string_view path) const;
    void SwitchTab(int k, bool on);
    void OnExit();
};
