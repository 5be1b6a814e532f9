#pragma once

#include "game/present/UI_Base.h"
#include "game/state/GameCalls.h"

namespace engine {
class RectTransform;
class Text;
}  // namespace engine

/// The game screen's top bar: open time, stall level, the day's takings, the waiting line, the shelf
/// count, the experience bar, and the pause and price-table buttons. The tutorial screen carries
/// the same bar.
class Roof : public UI_Base, public HudRoof {
public:
    /// The distance between two time floaters rising at once.
    static constexpr float kTimeBonusStep = 56;
    BUNGEO_ENUM(Buttons, Btn_Pause, Btn_Table)
    BUNGEO_ENUM(Texts, Text_OpenTime, Text_Level, Text_BurnGold, Text_Wait, Text_BurnCount)
    BUNGEO_ENUM(Images, Img_Exp)
    BUNGEO_ENUM(Transforms, EffectSpawn)

    const char* TypeName() const override { return "Roof"; }

    /// Binds, hooks the two buttons, fills level, takings, shelf count and experience from the day's
    /// record, and becomes the bar that the day's state and the shelf write to.
    void Init() override;

    void OnPause();
    void OnTable();

    /// "{0:D2}:{1:D2}" of the day's open time.
    void RefreshTimerUI() override;
    void RefreshWaitUI(int min, int max) override;
    void RefreshLevelUI() override;
    void RefreshBurnGoldUI();
    /// The shelf count.
    void RefreshCountUI(int value) override;

    engine::Text* GetBurnGoldText() const override;
    float GetExpValue() const override;
    /// The bar keeps the fill within 0 … 1.
    void SetExpValue(float v) override;
    /// A time-bonus floater of `seconds` under the timer-effect anchor.
    void ShowTimeBonus(float seconds, bool isSuccess) override;
    /// Where the open-time bonus texts appear.
    engine::RectTransform* GetTimerEffect() const;
    /// Shows or hides the pause and price-table buttons (the tutorial hides them).
    void AllActiveButton(bool b);

protected:
    void OnDestroy() override;

private:
    /// Puts this view in its HUD slot (`Managers::Calls()`); it leaves on destruction.
    void AttachToHud();

    /// Minutes and seconds on the timer text, so an unchanged time is not written again each frame.
    int shownMinutes = -1;
    int shownSeconds = -1;
};
