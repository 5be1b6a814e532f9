#include "game/skills/cart/SpecialSkills.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/cooking/GoldCreator.h"
#include "game/cooking/HudLinks.h"
#include "game/core/GameManager.h"
#include "game/core/Managers.h"
#include "game/core/SaveData.h"

namespace Tolvan::Method::CartSkill {

namespace {

SaveData* Day() {
    return Managers::Game().SaveData();
}

void AddOpenTime(float seconds) {
    if (SaveData* day = Day()) {
        day->AddOpenTime(seconds);
        day->AddTotalOpenTime(seconds);
    }
}

}  // namespace

void SpecialButtonSkill::Activate() {
    const int type = static_cast<int>(button);
    if (withIcon && HudLinks::setButtonIcon) {
        HudLinks::setButtonIcon(type, data.index);
    }
    if (HudLinks::activeSpecialButton) {
        HudLinks::activeSpecialButton(type);
    }
}

void KittenSticker::Activate() {
    AddOpenTime(CalculateFloater(true));
}

void PuppySticker::Activate() {
    AddOpenTime(CalculateFloater(true));
    Managers::Game().AddSuccessTimeBonuss(-CalculateFloater(false));
}

void PuppySticker::AllActivate() {
    Managers::Game().AddSuccessTimeBonuss(-AllCalculateFloater(false));
}

void ColoringBook::Activate() {
    Managers::Game().AddFailedTimeBonus(-CalculateFloater(true));
    AddOpenTime(-CalculateFloater(false));
}

void ColoringBook::AllActivate() {
    Managers::Game().AddFailedTimeBonus(-AllCalculateFloater(true));
}

void BurngoldPocket::Activate() {
    const int gold = CalculateInteger(true);
    if (SaveData* day = Day()) {
        day->AddBurnGold(gold);
    }
    if (engine::GameObject* source = engine::World::Get().FindWithTag("GoldCreator")) {
        if (auto* creator = source->GetComponent<GoldCreator>()) {
            creator->PlayUpper();
        }
    }
}

}  // namespace Tolvan::Method::CartSkill
