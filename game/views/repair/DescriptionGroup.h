#pragma once

#include "game/data/Labels.h"
#include "game/present/UI_Base.h"

/// The repair shop's description of the selected title skill: picture, name, what a level gives and
/// what the maximum level gives.
class DescriptionGroup : public UI_Base {
public:
    BUNGEO_ENUM(Images, Img_Icon)
    BUNGEO_ENUM(Texts, Text_Name, Text_Description)

    const char* TypeName() const override { return "DescriptionGroup"; }

    /// Binds and shows the first title skill.
    void Init() override;
    void SettingBox(Title_SkillLabel _label);
};
