/*
 * Runs the sign-in popup. A press on the sign-in button authenticates through the platform, hands
 * the player's identifier and secret to NetworkManager and closes the popup. A failed attempt only
 * fills the error line, so the same button can be pressed again. Init has to run first, because it
 * finds the manager and binds the widgets.
 */
#include "game/views/popups/Popup_Account.h"

#include "engine/core/World.h"
#include "engine/platform/SignIn.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/backend/NetworkManager.h"
#include "game/present/effects/UiSound.h"
#include "game/present/lang/Strings.h"

void Popup_Account::Init() {
    UI_Popup::Init();
    engine::GameObject* root = engine::World::Get().Find("@Managers");
    network = root ? root->GetComponent<NetworkManager>() : nullptr;
    Bind<engine::Button, Buttons>();
    Bind<engine::Text, Texts>();
    BindEvent(GetButton(Buttons::Btn_SignIn), this, &Popup_Account::OnClickSignIn);
    // No handler is bound to the guest button, so it is hidden.
    if (engine::Button* guest = GetButton(Buttons::Btn_Guest)) {
        guest->gameObject()->SetActive(false);
    }
    if (engine::Text* error = GetText(Texts::Text_SignInError)) {
        error->SetText("");
    }
}

void Popup_Account::OnClickSignIn() {
    PlayEffectSound("SFX/NormalButtonDown");
    engine::SignIn::Result signedIn = engine::SignIn::Authenticate();
    if (!signedIn.success) {
        ShowSignInError();
        return;
    }
    if (network) {
        network->SetAccount(signedIn.playerId, signedIn.secret);
    }
    ClosePopupUI();
}

void Popup_Account::ShowSignInError() {
    if (engine::Text* error = GetText(Texts::Text_SignInError)) {
        error->SetText(Tr("account.error"));
    }
}
