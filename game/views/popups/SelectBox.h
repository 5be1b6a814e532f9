#pragma once

#include <string>
#include <vector>

#include "game/data/CartSkill.h"
#include "game/present/UI_Base.h"

namespace engine {
class Button;
}

/// One offered cart skill in the level-up popup: its frame, icon and level, under a cover that the
/// reveal pulls away.
class SelectBox : public UI_Base {
public:
    BUNGEO_ENUM(Buttons, SelectBox)
    BUNGEO_ENUM(Images, Img_OutLine, Img_Icon)
    BUNGEO_ENUM(Texts, Text_Level)
    BUNGEO_ENUM(Rects, Blinder, SelectBox)

    const char* TypeName() const override { return "SelectBox"; }

    /// Seconds the cover takes to open.
    static constexpr float kRevealTime = 1;

    /// Binds and shows the normal frame.
    void Init() override;
    /// The chosen frame (entry 1 of "SkillBoxes") or the normal one (entry 0); the box first takes
    /// the frame's size.
    void SetOutline(bool _isCheck);
    /// Shows the skill: its level today over its maximum and its icon.
    void SetSkill(const CartSkill* _skill);
    const CartSkill* GetSkill() const { return skill; }
    std::string GetSkillName() const;
    /// The description's lines with the powers filled in as coloured, signed numbers.
    std::vector<std::string> GetSkillDescription() const;
    /// Where the sign of a description line stands: the first '+', else the first '-'; −1 without.
    static int GetUnitIndex(const std::string& line);
    /// The tip with its written line breaks turned into real ones.
    std::string GetSkillTooltip() const;
    engine::Button* GetSelectBoxButton() const;
    /// One level of the skill, applied now through the day's handler of its label.
    void ActivateSkill() const;
    /// Covers the box and locks its button until the reveal is over.
    void ClearBlinder();
    /// Starts opening the cover: its height runs down to 0 over `kRevealTime` seconds of real time.
    void Reveal();

    /// The description lines of any cart skill, as the box shows them.
    static std::vector<std::string> DescriptionLines(const CartSkill& skill);

private:
    const CartSkill* skill = nullptr;
};
