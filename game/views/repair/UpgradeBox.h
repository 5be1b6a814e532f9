#pragma once

#include "game/present/UI_Base.h"

/// One title skill in the repair shop's grid: its picture, its level of the maximum, and the frame
/// that marks the selected one. Its sibling index is the title skill's index.
class UpgradeBox : public UI_Base {
public:
    BUNGEO_ENUM(Images, Img_Icon, Img_OutLine)
    BUNGEO_ENUM(Texts, Text_Level)

    const char* TypeName() const override { return "UpgradeBox"; }

    void Init() override;
    void RefreshUI();
    /// Selects this box: every box under the same parent takes the plain frame, this one the
    /// selected frame. A box already selected changes nothing.
    void SwapSprite();
};
