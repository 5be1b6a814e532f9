/*
 * Tells the player which version is wanted and which one is running. Init binds the texts, so
 * SetVersion belongs after it. The help button puts the tip popup on top of this one, which stays
 * open underneath.
 */
#include "game/views/popups/Popup_RequestVersion.h"

#include "engine/log/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/present/UIManager.h"
#include "game/present/effects/UiSound.h"
#include "game/present/lang/Strings.h"
#include "game/state/Managers.h"
#include "game/views/popups/Popup_RequestTip.h"

namespace {

void PlayButtonSound() {
    PlayEffectSound("SFX/NormalButtonDown");
}

}  // namespace

void Popup_RequestVersion::Init() {
    UI_Popup::Init();
    Bind<engine::Text, Texts>();
    Bind<engine::Button, Buttons>();
    BindEvent(GetButton(Buttons::Btn_Help), this, &Popup_RequestVersion::OnClickHelp);
    BindEvent(GetButton(Buttons::Btn_Store), this, &Popup_RequestVersion::OnClickStore);
}

void Popup_RequestVersion::SetVersion(const std::string& newVersion, const std::string& nowVersion) {
    if (engine::Text* text = GetText(Texts::Text_RequestVersion)) {
        // The wanted version goes first and the running one second; the translated string's
        // placeholders have to follow that order.
        text->SetText(TrF("version.request", newVersion, nowVersion));
    }
}

void Popup_RequestVersion::OnClickHelp() {
    PlayButtonSound();
    // The popup is set up by an explicit Init call, which is skipped when none could be shown.
    if (Popup_RequestTip* tip = Managers::UI().ShowPopupUI<Popup_RequestTip>()) {
        tip->Init();
    }
}

void Popup_RequestVersion::OnClickStore() {
    PlayButtonSound();
    engine::log::Info("스토어 이동");
}
