/*
 * Fills one skill entry with icon and level for the day, taking the skill whose label equals the
 * object's sibling index. The order of the children therefore decides which skill each entry
 * shows, and moving one changes its skill.
 */
#include "game/views/popups/SkillBox.h"

#include "engine/core/GameObject.h"
#include "engine/text/NetFormat.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/data/DataManager.h"
#include "game/present/SpriteManager.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"
#include "game/state/SaveData.h"

void SkillBox::Init() {
    Bind<engine::Image, Images>();
    Bind<engine::Text, Texts>();
    const int label = gameObject()->GetSiblingIndex();
    const auto& skills = Managers::Data().InGame_CartSkillData();
    auto skill = skills.find(static_cast<InGame_CartSkillLabel>(label));
    if (skill != skills.end()) {
        if (engine::Image* icon = GetImage(Images::Img_Icon)) {
            icon->SetSprite(Managers::Sprite().Get("Icon_Cart", skill->second.index));
        }
        // Stays 0 without a day or a pick, giving for example "Lv.0 / 5".
        int level = 0;
        if (const SaveData* day = Managers::Game().SaveData()) {
            if (auto it = day->selectSkillDict.find(label); it != day->selectSkillDict.end()) {
                level = it->second;
            }
        }
        if (engine::Text* text = GetText(Texts::Text_Level)) {
            text->SetText(engine::Format("Lv.{0} / {1}", level, skill->second.maxLevel));
        }
    }
    // The entry ends up hidden even when a skill was found, so it must be switched on from
    // outside.
    gameObject()->SetActive(false);
}
