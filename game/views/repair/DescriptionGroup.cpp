/*
 * Shows one title skill: SettingBox looks it up by label, builds the description from its level 1
 * value, appends the value at maximum level and fills in name, text and icon. Init binds the
 * children before its first call, because the getters rely on them.
 */
#include "game/views/repair/DescriptionGroup.h"

#include "engine/text/NetFormat.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/data/DataManager.h"
#include "game/present/SpriteManager.h"
#include "game/present/Util.h"
#include "game/present/lang/Strings.h"
#include "game/present/lang/TitleText.h"
#include "game/state/Managers.h"
#include "game/views/repair/RepairText.h"

void DescriptionGroup::Init() {
    Bind<engine::Image, Images>();
    Bind<engine::Text, Texts>();
    SettingBox(Title_SkillLabel::TitleSkill_0);
}

void DescriptionGroup::SettingBox(Title_SkillLabel _label) {
    const auto& skills = Managers::Data().Title_SkillData();
    auto found = skills.find(_label);
    // An unknown label leaves the previous skill on show.
    if (found == skills.end()) {
        return;
    }
    const TitleSkill& skill = found->second;
    std::string text = RepairDescription(skill, RepairShownValue(skill, 1), true);
    // The unit of the maximum: seconds or percent, when the description ends with one.
    std::string unit;
    // A text ending in "%" gives the unit "%"; with neither ending the unit stays empty and the
    // maximum is a bare number. The size test comes first because the subtraction would wrap
    // around on a shorter text.
    for (const std::string& candidate : {Tr("repair.unit_seconds"), std::string("%")}) {
        const std::string_view u(candidate);
        if (!u.empty() && text.size() >= u.size() && text.compare(text.size() - u.size(), u.size(), u) == 0) {
            unit = candidate;
        }
    }
    text +=
        TrF("repair.max",
            Util::ChangeColorWord("527bf4", engine::Format("{0}", RepairShownValue(skill, skill.maxLevel))),
            unit);
    if (engine::Text* name = GetText(Texts::Text_Name)) {
        name->SetText(title_text::Name(skill));
    }
    if (engine::Text* description = GetText(Texts::Text_Description)) {
        description->SetText(text);
    }
    if (engine::Image* icon = GetImage(Images::Img_Icon)) {
        icon->SetSprite(Managers::Sprite().Get("Icon_Repair", static_cast<int>(_label)));
    }
}
