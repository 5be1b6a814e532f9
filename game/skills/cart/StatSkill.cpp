/*
 * Runs the lasting cart skills from a table: each row names a stat, a direction and a rounding
 * rule for the benefit and, where there is one, the drawback. A handler passes its row's changes
 * to `Apply`, which works out the amount from the skill's powers, gives it its sign and hands it
 * to `ApplyStat`, which picks the matching `GameManager` operation. A new skill of this kind needs
 * a row here as well as its class and its factory entry.
 */
#include "game/skills/cart/StatSkill.h"

#include "engine/text/NetFormat.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"

namespace Tolvan::Method::CartSkill {

namespace {

using L = InGame_CartSkillLabel;
using S = Stat;
// The sign says which way the number moves, not whether that helps the player: `down` on
// `GuestVisitDelay` is the benefit of `Flyer`, and `up` on the same stat is the drawback of
// `OnewaySNSFollow`.
constexpr int up = 1;
constexpr int down = -1;
// Every row entry for `GuestWaitMax`, `BurnPriceBonus` and `CleanerPrice` carries this mark, as
// their operations are given an int. `HeatPerDecrease` in the `TestFireGas` row has it too, though
// its operation is given the float.
constexpr bool whole = true;

// The lasting skills. The coatings lower the cooling rate, as their texts promise.
const StatSkillRow kRows[] = {
    {L::SuperFireGas, {S::HeatPushIncrease, up}, {}},
    {L::TestFireGas, {S::HeatPushIncrease, up}, StatChange{S::HeatPerDecrease, down, whole}},
    {L::Kiosk, {S::GuestWaitMax, up, whole}, {}},
    {L::HandmadeNumberTicket, {S::GuestWaitMax, up, whole}, StatChange{S::GuestPatientMax, down}},
    {L::SilverAlloyCoating, {S::HeatPerDecrease, down}, {}},
    {L::BrassAlloyCoating, {S::HeatPerDecrease, down}, StatChange{S::HeatPushIncrease, down}},
    {L::PromotionalInflatableDoll, {S::GuestVisitDelay, down}, {}},
    {L::Flyer, {S::GuestVisitDelay, down}, StatChange{S::GuestWaitMax, down, whole}},
    {L::SuperCheeseTopping, {S::BurnPriceBonus, up, whole}, {}},
    {L::CheapChesseTopping, {S::BurnPriceBonus, up, whole}, StatChange{S::BurnCookTimeBonus, up}},
    {L::NutritionEncyclopedia, {S::BurnExcellent, up}, {}},
    {L::InternetResources, {S::BurnExcellent, up}, StatChange{S::BurnPriceBonus, down, whole}},
    {L::SNSFollowBack, {S::CartExpBonus, up}, {}},
    {L::OnewaySNSFollow, {S::CartExpBonus, up}, StatChange{S::GuestVisitDelay, up}},
    {L::MiniBurnPan, {S::BurnDouble, up}, {}},
    {L::Scissors, {S::BurnDouble, up}, StatChange{S::BurnExcellent, down}},
    {L::SuperProtein, {S::BurnSuccess, up}, {}},
    {L::ChickenBreast, {S::BurnSuccess, up}, StatChange{S::CartExpBonus, down}},
    {L::TallFootrest, {S::GuestPatientMax, up}, {}},
    {L::Tiptoe, {S::GuestPatientMax, up}, StatChange{S::GuestPatientPerDecrease, up}},
    {L::PocketWatch, {S::GuestPatientPerDecrease, down}, {}},
    {L::BrokenPocketWatch, {S::GuestPatientPerDecrease, down}, StatChange{S::BurnDouble, down}},
    {L::MoltenCore, {S::BurnCookTimeBonus, down}, {}},
    {L::HotFryingPan, {S::BurnCookTimeBonus, down}, StatChange{S::BurnSuccess, down}},
    {L::GodOfFire, {S::CartHeatLimit, up}, {}},
    {L::FountainPen, {S::FinalBonus, up}, {}},
    {L::Autograph, {S::SuccessTimeBonus, up}, {}},
    {L::MeawnaLisa, {S::FailedTimeBonus, down}, {}},
    {L::LordOfFire, {S::CartHeatLimit, up}, {}},
    {L::ClearanceSale, {S::CleanerPrice, up, whole}, {}},
};

}  // namespace

void ApplyStat(Stat stat, float amount) {
    GameManager& game = Managers::Game();
    // Used only by the integer stats. Their table amounts are already whole, so nothing more is
    // cut off here; a direct call with 2.7 would pass on 2.
    const int n = engine::TruncateToInt(amount);
    switch (stat) {
        case S::HeatPushIncrease:
            return game.AddHeatPushIncrease(amount);
        case S::HeatPerDecrease:
            return game.AddHeatPerDecrease(amount);
        case S::GuestWaitMax:
            return game.AddGuestWaitMax(n, false);
        case S::GuestPatientMax:
            return game.AddGuestPatientMax(amount);
        case S::GuestVisitDelay:
            return game.AddGuestVisitDelay(amount);
        case S::BurnPriceBonus:
            return game.AddBurnPriceBonus(n);
        case S::BurnCookTimeBonus:
            return game.AddBurnCookTimeBonus(amount);
        case S::BurnExcellent:
            return game.AddBurnExcellent(amount);
        case S::CartExpBonus:
            return game.AddCartExpBonus(amount);
        case S::BurnDouble:
            return game.AddBurnDouble(amount);
        case S::BurnSuccess:
            return game.AddBurnSuccess(amount);
        case S::GuestPatientPerDecrease:
            return game.AddGuestPatientPerDecrease(amount);
        case S::CartHeatLimit:
            return game.AddCartHeatLimit(amount);
        case S::FinalBonus:
            return game.AddFinalBonus(amount);
        case S::SuccessTimeBonus:
            return game.AddSuccessTimeBonuss(amount);
        case S::FailedTimeBonus:
            return game.AddFailedTimeBonus(amount);
        case S::CleanerPrice:
            return game.AddCleanerPrice(n);
    }
}

// The result points into the static table, so a handler can hold a reference to its row for as
// long as it lives. `StatSkillOf` dereferences it unchecked in its constructor, so every label
// used with that template must have a row.
const StatSkillRow* FindStatSkillRow(InGame_CartSkillLabel label) {
    for (const StatSkillRow& row : kRows) {
        if (row.label == label) {
            return &row;
        }
    }
    return nullptr;
}

// The second argument picks the power, true for `plusPower` and false for `minusPower`; the
// direction comes from the row alone. `BrassAlloyCoating` with powers 0.2 and 0.1 thus moves
// `HeatPerDecrease` by -0.2, then `HeatPushIncrease` by -0.1.
void StatSkill::Activate() {
    Apply(row.benefit, true, false);
    if (row.drawback) {
        Apply(*row.drawback, false, false);
    }
}

// The changes are relative, so this belongs on stats that do not yet contain the skill; on stats
// that do, its levels would count twice.
void StatSkill::AllActivate() {
    Apply(row.benefit, true, true);
    if (row.drawback) {
        Apply(*row.drawback, false, true);
    }
}

void StatSkill::Apply(const StatChange& change, bool isIncrease, bool allLevels) const {
    float amount = 0;
    // Whole amounts are cut after the multiplication by the level: a power of 1.5 gives 1 for one
    // level, but 3 for all levels at level 2.
    if (change.whole) {
        amount =
            static_cast<float>(allLevels ? AllCalculateInteger(isIncrease) : CalculateInteger(isIncrease));
    } else {
        amount = allLevels ? AllCalculateFloater(isIncrease) : CalculateFloater(isIncrease);
    }
    // The sign comes last, so rounding acts on the unsigned power: 1.5 with `down` and `whole`
    // becomes 1, then -1.
    ApplyStat(change.stat, static_cast<float>(change.sign) * amount);
}

}  // namespace Tolvan::Method::CartSkill
