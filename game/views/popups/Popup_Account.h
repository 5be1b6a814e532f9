#pragma once

#include "engine/core/Object.h"
#include "game/present/UI_Popup.h"

class NetworkManager;

/// The sign-in popup on the title screen, for a player without a local profile (or with one that
/// cannot be read). Signing in stores the account on NetworkManager, which starts the loading steps,
/// and closes the popup; a failed sign-in leaves it open to try again.
class Popup_Account : public UI_Popup {
    BUNGEO_ENUM(Buttons, Btn_SignIn, Btn_Guest)
    BUNGEO_ENUM(Texts, Text_SignInError)

public:
    const char* TypeName() const override { return "Popup_Account"; }

    void Init() override;
    /// The line under the button saying the sign-in failed (the log has why).
    void ShowSignInError();

private:
    void OnClickSignIn();

    engine::Weak<NetworkManager> network;
};
