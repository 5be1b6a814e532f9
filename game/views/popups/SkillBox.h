#pragma once

#include "game/present/UI_Base.h"

/// One entry of the pause popup's skill list: the icon of a cart skill and "Lv.{0} / {1}". Its
/// place among its siblings is its cart-skill label.
class SkillBox : public UI_Base {
public:
    BUNGEO_ENUM(Images, Img_Icon)
    BUNGEO_ENUM(Texts, Text_Level)

    const char* TypeName() const override { return "SkillBox"; }

    /// Binds, shows the skill of this entry's label at the day's level, then hides the entry.
    void Init() override;
};
