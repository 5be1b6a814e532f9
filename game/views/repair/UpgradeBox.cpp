/*
 * Draws one cell of the repair grid from its position among its siblings, which serves as icon
 * index, skill label and key of the level in the player's record alike. Reordering the cells
 * therefore changes which skill each one shows. Selection is kept nowhere but in the frame
 * sprites, and SwapSprite moves it from one cell to another.
 */
#include "game/views/repair/UpgradeBox.h"

#include "engine/core/GameObject.h"
#include "engine/text/NetFormat.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/data/DataManager.h"
#include "game/present/SpriteManager.h"
#include "game/state/GameData.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"

namespace {

constexpr engine::Color kMaxLevelColour{1, 0.92156863f, 0.015686275f, 1};

}  // namespace

void UpgradeBox::Init() {
    Bind<engine::Image, Images>();
    Bind<engine::Text, Texts>();
    RefreshUI();
}

void UpgradeBox::RefreshUI() {
    const int k = gameObject()->GetSiblingIndex();
    if (engine::Image* icon = GetImage(Images::Img_Icon)) {
        icon->SetSprite(Managers::Sprite().Get("Icon_Repair", k));
    }
    const auto& skills = Managers::Data().Title_SkillData();
    auto skill = skills.find(static_cast<Title_SkillLabel>(k));
    const GameData* record = Managers::Game().GameData();
    // The icon is already set by now; without a skill or a record the level text stays as it was.
    if (skill == skills.end() || !record) {
        return;
    }
    auto level = record->repairSkillDict.find(k);
    const int now = level == record->repairSkillDict.end() ? 0 : level->second;
    if (engine::Text* text = GetText(Texts::Text_Level)) {
        text->SetText(engine::Format("Lv.{0} / {1}", now, skill->second.maxLevel));
        // Below the maximum the text keeps the colour it has.
        if (now >= skill->second.maxLevel) {
            text->SetColor(kMaxLevelColour);
        }
    }
}

void UpgradeBox::SwapSprite() {
    engine::Image* frame = GetImage(Images::Img_OutLine);
    const engine::Sprite* plain = Managers::Sprite().Get("SkillBoxes", 0);
    // Compares sprite pointers: any frame other than the plain one counts as already selected.
    if (!frame || frame->sprite() != plain) {
        return;
    }
    engine::RectTransform* parent = transform()->parent();
    for (int i = 0; parent && i < parent->childCount(); ++i) {
        if (auto* box = parent->GetChild(i)->gameObject()->GetComponent<UpgradeBox>()) {
            if (engine::Image* other = box->GetImage(Images::Img_OutLine)) {
                other->SetSprite(plain);
            }
        }
    }
    // Must come after the loop, which gives this box the plain frame too.
    frame->SetSprite(Managers::Sprite().Get("SkillBoxes", 1));
}
