/*
 * Applies the special cart skills: `Activate` makes the full change on a pick, while `AllActivate`
 * reapplies only the lasting part, because one-time amounts are already in the stored day.
 */
#include "game/skills/cart/SpecialSkills.h"

#include "game/state/GameCalls.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"
#include "game/state/SaveData.h"

namespace Tolvan::Method::CartSkill {

namespace {

SaveData* Day() {
    return Managers::Game().SaveData();
}

// Moves the open time and its total together. Negative seconds shorten both: `ColoringBook` with a
// cost of 5 passes −5.
void AddOpenTime(float seconds) {
    if (SaveData* day = Day()) {
        day->AddOpenTime(seconds);
        day->AddTotalOpenTime(seconds);
    }
}

}  // namespace

void SpecialButtonSkill::Activate() {
    // The button is the base area's; a rebuild shows it again, so nothing is lost without one.
    HudBaseArea* area = Managers::Calls().baseArea.OnShow();
    if (!area) {
        return;
    }
    if (withIcon) {
        area->SetSpecialButtonIcon(button, static_cast<InGame_CartSkillLabel>(data.index));
    }
    area->ShowSpecialButton(button);
}

void KittenSticker::Activate() {
    AddOpenTime(CalculateFloater(true));
}

void PuppySticker::Activate() {
    AddOpenTime(CalculateFloater(true));
    Managers::Game().AddSuccessTimeBonuss(-CalculateFloater(false));
}

// Leaves out the open time, which a rebuild would otherwise add again.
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
    // Without a day the gold is skipped, but the flourish is still requested.
    if (SaveData* day = Day()) {
        day->AddBurnGold(gold);
    }
    Managers::Calls().services.Call(&DayServices::PlayGoldUpper);
}

}  // namespace Tolvan::Method::CartSkill
