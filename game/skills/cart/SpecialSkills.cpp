/*
 * Carries out the cart skills that act on the HUD, the stored day or the time bonuses directly.
 * `Activate` applies one pick in full, while `AllActivate` repeats only the part that has to be
 * rebuilt, because open time and gold are already in the stored day.
 */
#include "game/skills/cart/SpecialSkills.h"

#include "game/state/GameLinks.h"
#include "game/state/GameManager.h"
#include "game/state/HudLinks.h"
#include "game/state/Managers.h"
#include "game/state/SaveData.h"

namespace Tolvan::Method::CartSkill {

namespace {

SaveData* Day() {
    return Managers::Game().SaveData();
}

// Keeps both the open time and its running total in step; without a stored day nothing happens.
void AddOpenTime(float seconds) {
    if (SaveData* day = Day()) {
        day->AddOpenTime(seconds);
        day->AddTotalOpenTime(seconds);
    }
}

}  // namespace

// Each link may be unset, and its step is then skipped.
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

// With P = 10 and M = 2, a pick adds 10 seconds of open time and moves the success bonus by -2.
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

// Only the bonus is rebuilt; taking the open time again would charge for the pick twice.
void ColoringBook::AllActivate() {
    Managers::Game().AddFailedTimeBonus(-AllCalculateFloater(true));
}

void BurngoldPocket::Activate() {
    const int gold = CalculateInteger(true);
    if (SaveData* day = Day()) {
        day->AddBurnGold(gold);
    }
    if (GameLinks::playGoldUpper) {
        GameLinks::playGoldUpper();
    }
}

}  // namespace Tolvan::Method::CartSkill
