#include "game/views/tutorial/Popup_SkipTutorial.h"

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "game/present/effects/UiSound.h"
#include "game/state/Managers.h"
#include "game/tutorial/TutorialManager.h"

void Popup_SkipTutorial::Init() {
    UI_Popup::Init();
    // Popups sort under the tutorial's layer (its speech panel covers the screen); this one is
    // asked from that panel and must stand over it.
    if (auto* canvas = gameObject()->GetComponent<engine::Canvas>()) {
        canvas->SetSortingOrder(kSortingOrder);
    }
    Bind<engine::Button, Buttons>();
    BindEvent(GetButton(Buttons::Btn_No), this, &Popup_SkipTutorial::OnClosePopup);
    BindEvent(GetButton(Buttons::Btn_Exit), this, &Popup_SkipTutorial::OnSkip);
}

void Popup_SkipTutorial::OnClosePopup() {
    PlayEffectSound("SFX/NormalButtonDown");
    ClosePopupUI();
}

void Popup_SkipTutorial::OnSkip() {
    Managers::Tutorial().Skip();
}
