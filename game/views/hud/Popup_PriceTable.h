#pragma once

#include "game/present/UI_Popup.h"

/// The price table, opened from the game screen's top bar: what each bake state sells for (the burnt
/// ones too), the day's chances and the gold each served guest adds on top. Like the other popups
/// of a day it stops the clock while it is open (when it opened on a running day) and lets it run
/// again when it closes; its texts are filled once, when it opens.
class Popup_PriceTable : public UI_Popup {
public:
    BUNGEO_ENUM(Texts, Text_Price_Worst, Text_Price_NotGood, Text_Price_Good, Text_Price_Burnt,
                Text_Price_VBurnt, Text_Price_Excellent, Text_BurnExcellent, Text_BurnSuccess,
                Text_BurnDouble, Text_BurnTotalPrice)
    BUNGEO_ENUM(Buttons, Btn_Exit)

    const char* TypeName() const override { return "Popup_PriceTable"; }

    void Init() override;
    /// The prices of the grades VLOW, LOW, GOOD and EXCELLENT from the bake table.
    void RefreshBurnPrice();
    /// The chances of excellence, doubling and instant success, and the price bonus.
    void RefreshText();
    /// The bake-state marks beside the prices, in the chosen contrast.
    void ShowCues();
    void OnExit();

private:
    /// Lets the day run again if this popup stopped it (once).
    void Resume();

    bool pausedTheDay = false;
};
