#pragma once

#include "game/present/UI_Base.h"

class GuestLayer;

/// The selected guest's bubble: its name, its order line and the shelf count against the order.
class Speech : public UI_Base {
public:
    BUNGEO_ENUM(Texts, Text_Name, Text_BagCount, Text_WantCount)
    BUNGEO_ENUM(ExtensionTexts, Text_Order)
    BUNGEO_ENUM(Transforms, Tail)

    /// The shelf count's colour when it covers the order, and when it does not.
    static constexpr const char* kEnoughColor = "4a352c";
    static constexpr const char* kShortColor = "FF0000";

    const char* TypeName() const override { return "Speech"; }

    void Init() override;
    /// Fills the bubble for a guest of kind `_index` who ordered `_orderNum` pastries.
    void Init(int _index, int _orderNum);
    /// Points the tail at the guest of `_layer`.
    void MoveTail(const GuestLayer* _layer);
    /// The shelf holds the whole order.
    bool CheckOrder() const;
    /// The shelf count and its colour.
    void RefreshUI();

    /// The order line of a guest record: {0} is the count (coloured), "\n" written out breaks the line.
    static std::string OrderText(const std::string& script, int count);

    int targetCount = 0;

private:
    bool isBound = false;
};
