#pragma once

#include "game/present/UI_Popup.h"

/// Shown when a day cannot start for want of fire gas: the gold and gems on hand and the three
/// fire-gas trades of the shop. The balances follow every wallet change while it is open.
class Popup_Notice : public UI_Popup {
public:
    BUNGEO_ENUM(Buttons, Btn_Exit)
    BUNGEO_ENUM(Texts, Text_BurnGem, Text_BurnGold)
    BUNGEO_ENUM(Transforms, TradeBoxes)

    const char* TypeName() const override { return "Popup_Notice"; }

    void Init() override;
    void RefreshUI();
    void OnClose();

protected:
    void OnDestroy() override;

private:
    void Unsubscribe();

    int refreshToken = 0;
};
