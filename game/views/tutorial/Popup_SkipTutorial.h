#pragma once

#include "game/present/UI_Popup.h"

/// Asked by either 건너뛰기 of the guided day (the screen's and the speech panel's): skip the
/// tutorial for good and go to the lobby, or go back to where it stood. It stands above the
/// tutorial's layer, so the speech panel cannot cover it.
class Popup_SkipTutorial : public UI_Popup {
public:
    BUNGEO_ENUM(Buttons, Btn_No, Btn_Exit)

    const char* TypeName() const override { return "Popup_SkipTutorial"; }

    /// Above the tutorial's layer (1500) and its skip button (1600), under the banners (2000).
    static constexpr int kSortingOrder = 1800;

    void Init() override;
    /// Closes only this popup; the tutorial goes on.
    void OnClosePopup();
    /// Skips the tutorial (TutorialManager::Skip).
    void OnSkip();
};
