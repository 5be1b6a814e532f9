#pragma once

#include <string>

#include "game/present/UI_Base.h"
#include "game/views/receipt/Popup_Receipt.h"

/// One row of the receipt: the icon and label of its type, and the day's number, which arrives
/// with scrambling digits when the reveal reaches the row.
class ReceiptList : public UI_Base {
public:
    BUNGEO_ENUM(Texts, Text_Type, Text_Value)
    BUNGEO_ENUM(Images, Img_Icon)
    BUNGEO_ENUM(RectTransforms, ReceiptList)

    const char* TypeName() const override { return "ReceiptList"; }

    static constexpr float kWidth = 855;
    static constexpr float kHeight = 167;
    /// Seconds the number takes to settle.
    static constexpr float kValueTime = 1;

    /// Stores the type, then Init().
    void Init(Popup_Receipt::ReceiptType _type);
    /// Binds the children, then the row's size, icon and label.
    void Init() override;
    /// Reads the day's number of this row and tweens the value text to it.
    void SetValue();

    /// The number a row shows, read from the day's record and the game state.
    static float ValueOf(Popup_Receipt::ReceiptType type);
    /// The text of a row's number in the row's form: one decimal for the open time and the bonus,
    /// else whole and thousands-separated.
    static std::string ValueText(Popup_Receipt::ReceiptType type, float value);
    static const char* Label(Popup_Receipt::ReceiptType type);

    Popup_Receipt::ReceiptType type = Popup_Receipt::ReceiptType::TotalTime;
    float value = 0;

private:
    void SetSize();
    void SetIcon();
    void SetType();
    void TweenValueText(std::string text);
};
