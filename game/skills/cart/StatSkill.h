#pragma once

#include <optional>

#include "game/data/Labels.h"
#include "game/state/ISkillHandler.h"

namespace Tolvan::Method::CartSkill {

/// A day stat that a lasting cart skill moves, by the `GameManager` operation of the same name.
enum class Stat {
    HeatPushIncrease,
    HeatPerDecrease,
    GuestWaitMax,
    GuestPatientMax,
    GuestVisitDelay,
    BurnPriceBonus,
    BurnCookTimeBonus,
    BurnExcellent,
    CartExpBonus,
    BurnDouble,
    BurnSuccess,
    GuestPatientPerDecrease,
    CartHeatLimit,
    FinalBonus,
    SuccessTimeBonus,
    FailedTimeBonus,
    CleanerPrice,
};

/// One change: the stat, the direction (+1 raises, −1 lowers) and whether the amount is truncated
/// to a whole number before it is applied (after the multiplication by the level, for all levels).
struct StatChange {
    Stat stat;
    int sign;
    bool whole = false;
};

/// What one level of a lasting skill does: a benefit paid by `plusPower` and, for the stronger skill
/// of a pair, a drawback paid by `minusPower`, applied after the benefit.
struct StatSkillRow {
    InGame_CartSkillLabel label;
    StatChange benefit;
    std::optional<StatChange> drawback;
};

/// Applies `amount` (already signed) to `stat` through its `GameManager` operation.
void ApplyStat(Stat stat, float amount);

/// The row of a lasting skill; none for the special skills.
const StatSkillRow* FindStatSkillRow(InGame_CartSkillLabel label);

/// A lasting skill whose whole behaviour is one row of the stat table: `Activate` changes the stats
/// by one level's powers, `AllActivate` by the powers times today's level.
class StatSkill : public ISkillHandler {
public:
    explicit StatSkill(const StatSkillRow& _row) : row(_row) {}

    void Activate() override;
    void AllActivate() override;

    const StatSkillRow& Row() const { return row; }

private:
    /// One change by one level's power or by all levels' (whole changes truncated first, then signed).
    void Apply(const StatChange& change, bool isIncrease, bool allLevels) const;

    const StatSkillRow& row;
};

/// The handler class of one lasting skill, named after it below.
template <InGame_CartSkillLabel L>
class StatSkillOf final : public StatSkill {
public:
    StatSkillOf() : StatSkill(*FindStatSkillRow(L)) {}
};

using SuperFireGas = StatSkillOf<InGame_CartSkillLabel::SuperFireGas>;
using TestFireGas = StatSkillOf<InGame_CartSkillLabel::TestFireGas>;
using Kiosk = StatSkillOf<InGame_CartSkillLabel::Kiosk>;
using HandmadeNumberTicket = StatSkillOf<InGame_CartSkillLabel::HandmadeNumberTicket>;
using SilverAlloyCoating = StatSkillOf<InGame_CartSkillLabel::SilverAlloyCoating>;
using BrassAlloyCoating = StatSkillOf<InGame_CartSkillLabel::BrassAlloyCoating>;
using PromotionalInflatableDoll = StatSkillOf<InGame_CartSkillLabel::PromotionalInflatableDoll>;
using Flyer = StatSkillOf<InGame_CartSkillLabel::Flyer>;
using SuperCheeseTopping = StatSkillOf<InGame_CartSkillLabel::SuperCheeseTopping>;
using CheapChesseTopping = StatSkillOf<InGame_CartSkillLabel::CheapChesseTopping>;
using NutritionEncyclopedia = StatSkillOf<InGame_CartSkillLabel::NutritionEncyclopedia>;
using InternetResources = StatSkillOf<InGame_CartSkillLabel::InternetResources>;
using SNSFollowBack = StatSkillOf<InGame_CartSkillLabel::SNSFollowBack>;
using OnewaySNSFollow = StatSkillOf<InGame_CartSkillLabel::OnewaySNSFollow>;
using MiniBurnPan = StatSkillOf<InGame_CartSkillLabel::MiniBurnPan>;
using Scissors = StatSkillOf<InGame_CartSkillLabel::Scissors>;
using SuperProtein = StatSkillOf<InGame_CartSkillLabel::SuperProtein>;
using ChickenBreast = StatSkillOf<InGame_CartSkillLabel::ChickenBreast>;
using TallFootrest = StatSkillOf<InGame_CartSkillLabel::TallFootrest>;
using Tiptoe = StatSkillOf<InGame_CartSkillLabel::Tiptoe>;
using PocketWatch = StatSkillOf<InGame_CartSkillLabel::PocketWatch>;
using BrokenPocketWatch = StatSkillOf<InGame_CartSkillLabel::BrokenPocketWatch>;
using MoltenCore = StatSkillOf<InGame_CartSkillLabel::MoltenCore>;
using HotFryingPan = StatSkillOf<InGame_CartSkillLabel::HotFryingPan>;
using GodOfFire = StatSkillOf<InGame_CartSkillLabel::GodOfFire>;
using FountainPen = StatSkillOf<InGame_CartSkillLabel::FountainPen>;
using Autograph = StatSkillOf<InGame_CartSkillLabel::Autograph>;
using MeawnaLisa = StatSkillOf<InGame_CartSkillLabel::MeawnaLisa>;
using LordOfFire = StatSkillOf<InGame_CartSkillLabel::LordOfFire>;
using ClearanceSale = StatSkillOf<InGame_CartSkillLabel::ClearanceSale>;

}  // namespace Tolvan::Method::CartSkill
