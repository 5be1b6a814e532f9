#pragma once

#include <vector>

#include "engine/routine/Routine.h"
#include "engine/routine/RoutineHandle.h"
#include "game/economy/Shop_ADBox.h"
#include "game/present/UI_Popup.h"

/// The shop: the fire-gas trades on the Goods tab, the free adverts and the daily gift on the Free
/// tab, and a header with the three balances that follows every wallet change.
class Popup_Shop : public UI_Popup {
public:
    BUNGEO_ENUM(Buttons, Btn_Goods, Btn_Free, Btn_Exit)
    BUNGEO_ENUM(Transforms, Layer_Goods, Layer_Free)
    BUNGEO_ENUM(GameObjects, Layer_Goods_Firegas)
    BUNGEO_ENUM(Texts, Text_Goods, Text_Free, Text_BurnGem, Text_BurnGold, Text_FireGas)
    BUNGEO_ENUM(Images, Img_Goods_Icon, Img_Free_Icon)
    BUNGEO_ENUM(Sliders, Slider_Button)

    const char* TypeName() const override { return "Popup_Shop"; }

    void Init() override;
    void ChangeLayer(int _type);
    void SetTradeBox(int _index);
    void RefreshUI();
    void OnClosePopup();

    /// Where the tab marker stands for each tab (0 for the first, 1 for the last).
    std::vector<float> sliderValues;
    engine::RoutineHandle sliderRoutine;
    std::vector<engine::Weak<Shop_ADBox>> adverts;

protected:
    void OnDestroy() override;

private:
    int TabCount() const;
    engine::Routine MoveMarker(float target);
    void Unsubscribe();

    int refreshToken = 0;
};
