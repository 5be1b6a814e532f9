#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "engine/routine/Routine.h"
#include "game/present/UI_Popup.h"

class SelectBox;
namespace engine {
class Button;
}

/// The level-up selection: three (four with the repair shop's wider choice) cart skills drawn by
/// weight, revealed one after another; the player looks at each and picks one, which gains a level
/// at once. Free redraws and advert redraws draw again into the same boxes. Everything here runs on
/// real time, since the day's clock is stopped while it is open.
class Popup_Select : public UI_Popup {
public:
    BUNGEO_ENUM(Texts, Text_SelectName, Text_SelectDescriptionText, Text_Refresh, Text_Tooltip, Text_Delay,
                Text_Label)
    BUNGEO_ENUM(Buttons, Btn_Refresh, Btn_Select, Btn_RefreshAD)
    BUNGEO_ENUM(Objects, SkillBoxLayer, Body, Tail)

    const char* TypeName() const override { return "Popup_Select"; }

    /// Seconds between the starts of two boxes' reveals, and from the last start until the offer
    /// can be touched.
    static constexpr float kRevealGap = 0.28f;
    static constexpr float kRevealEnd = 1;

    /// Called by `GameManager.LevelUp` right after the popup is shown: binds, draws the offer and
    /// sets up the advert redraw.
    void Init() override;

    /// `Btn_Refresh`: a free redraw.
    void RefreshEvent();
    /// `Btn_RefreshAD`: a redraw paid by a rewarded advert.
    void HandleRefreshAD();
    /// What the advert front runs once the redraw advert has been watched to its end.
    static engine::Routine RefreshReward(engine::Weak<Popup_Select> popup);

    /// True from the start of a draw until its boxes can be touched.
    bool IsRevealing() const { return revealing; }
    /// The boxes in child order.
    std::vector<SelectBox*> Boxes() const;

protected:
    void OnDestroy() override;
    /// The choice from the keyboard: 1–4 press the boxes, Enter the choose button, as fingers would.
    void Update() override;

private:
    /// Draws as many different skills as there are boxes into the boxes and starts the reveal.
    void Pick();
    engine::Routine RevealAll(int n);
    void SetRefreshBtn();
    engine::Routine ShowRefreshDelay();
    void OnClickBox(int index);
    void OnSelect(int index);
    /// No box chosen: frames normal, the description hidden, choosing and redrawing locked.
    void ClearChoice();
    void SetRefreshButtonsTouchable(bool touchable);
    static void SetTouchable(engine::Button* button, bool touchable);
    static bool RefreshDelayRunning();

    std::vector<engine::Weak<SelectBox>> boxes;
    int shownBoxes = 0;
    bool revealing = false;
    bool picked = false;
};
