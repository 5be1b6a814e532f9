#pragma once

#include <string>

#include "engine/routine/Routine.h"
#include "game/present/UI_Base.h"
#include "game/views/receipt/Popup_Receipt.h"

/// One row of the receipt: the icon and label of its type, and the day's number, which counts up
/// from 0 when the reveal reaches the row.
class ReceiptList : public UI_Base {
public:
    BUNGEO_ENUM(Texts, Text_Type, Text_Value)
    BUNGEO_ENUM(Images, Img_Icon)
    BUNGEO_ENUM(RectTransforms, ReceiptList)

    const char* TypeName() const override { return "ReceiptList"; }

    static constexpr float kWidth = 855;
    static constexpr float kHeight = 167;
    /// Seconds the number takes to count up.
    static constexpr float kValueTime = 1;

    /// Stores the type, then Init().
    void Init(Popup_Receipt::ReceiptType _type);
    /// Binds the children, then the row's size, icon and label.
    void Init() override;
    /// Reads the day's number of this row and counts the value text up to it.
    void SetValue();

    /// The number a row shows, read from the day's record and the game state; the payout rows
    /// are `DayPayout`'s.
    static double ValueOf(Popup_Receipt::ReceiptType type);
    /// The figure shown a fraction `t` (0 … 1) of the way up to `value`: never past it, never on
    /// the other side of 0, in the row's own steps.
    static double CountUp(Popup_Receipt::ReceiptType type, double value, float t);
    /// The text of a row's number in the row's form: the open time in minutes and seconds ("2분
    /// 28초", "45초"), the others whole and thousands-separated.
    static std::string ValueText(Popup_Receipt::ReceiptType type, double value);
    /// The row's label; the payout rows name their counts, the boost and the bonus percent.
    static std::string Label(Popup_Receipt::ReceiptType type);

    Popup_Receipt::ReceiptType type = Popup_Receipt::ReceiptType::TotalTime;
    double value = 0;

private:
    void SetSize();
    void SetIcon();
    void SetType();
    engine::Routine CountUpRoutine();
};
