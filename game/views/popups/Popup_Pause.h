#pragma once

#include "game/present/UI_Popup.h"

/// The pause: the day stands still, the takings so far and the cart skills taken are listed, and
/// the day can be left through the check-out.
class Popup_Pause : public UI_Popup {
public:
    BUNGEO_ENUM(Objects, SkillList)
    BUNGEO_ENUM(Texts, Text_SkillName, Text_BurnGold)
    BUNGEO_ENUM(Buttons, Btn_Menu, Btn_Exit)

    const char* TypeName() const override { return "Popup_Pause"; }

    void Init() override;
    /// Stops the day and fills the texts and the skill list.
    void ActivePause();

    void OnExitGame();
    void OnResumeGame();

protected:
    /// Esc presses 계속하기 where a finger would, so the key that paused the day resumes it.
    void Update() override;

private:
    void ClearTextInfo();
    void ClearSkillBoxInfo();
    void ShowSkillName(int label);
};
