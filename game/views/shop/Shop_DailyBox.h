#pragma once

#include <string>

#include "game/present/UI_Base.h"

/// The shop's once-a-day gift of gold, gems and fire gas. The gift is a purchase the service
/// settles; the box is marked taken only from the service's answer.
class Shop_DailyBox : public UI_Base {
public:
    BUNGEO_ENUM(Texts, Text_Title, Text_Label, Text_DailyGold, Text_DailyGem, Text_DailyGas)
    BUNGEO_ENUM(Buttons, Btn_Purchase)

    const char* TypeName() const override { return "Shop_DailyBox"; }

    /// Binds, hooks the button and shows the amounts; locked when today's gift has been taken.
    void Init() override;
    void OnReward();

    /// From the template. The amounts the service grants come from the title data ("DailyBox");
    /// when those are given they replace the template's, so the box shows what it gives.
    std::string title;
    /// The string-table key of the title, when the template names one ("titleKey").
    std::string titleKey;
    int amount_gold = 0;
    int amount_gem = 0;
    int amount_gas = 0;

protected:
    /// The box sets itself up when its page first shows it.
    void Start() override { Init(); }

private:
    void ShowTaken();
    void Lock(bool locked);
};
