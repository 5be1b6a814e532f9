#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "service/api/Answers.h"
#include "service/api/Error.h"

namespace service {

/// The title-data numbers the ceiling of a day's takings is made of, read once. docs/backend.md
/// gives the model and its margin.
struct DayCeilingRules {
    struct TitleSkill {
        double power = 0;
        int64_t maxLevel = 0;
    };
    /// A cart skill as far as the ceiling cares: what one level adds and how many levels there are.
    struct CartSkill {
        double perLevel = 0;
        int64_t maxLevel = 0;
    };
    /// The cart skills of one kind of benefit, the most generous per level first.
    using CartSkills = std::vector<CartSkill>;

    /// Gold per pastry of the best bake state ("Burn_*" field 1), whole gold rounded up.
    int64_t bestPrice = 0;
    /// Where 잘 익은 starts, in seconds of bake time ("Burn_Good" field 2).
    double goodStart = 0;
    /// Base values: "BurnPriceBonus", "GuestVisitDelay", "GuestWaitCount", "OrderMin",
    /// "OrderMax", "CartExpMaxDefault", "CartExpMaxUpperDefault", "CartExpBonus", "CleanerSale",
    /// "BurnSuccess", "BurnDouble", "BurnTimeBonus", "PenValue".
    double basePriceBonus = 0;
    double visitDelay = 0;
    double waitCount = 0;
    double orderMin = 0;
    double orderMax = 0;
    double expGoal = 0;
    double expGoalStep = 0;
    double expBonus = 0;
    double cleanerSale = 0;
    double successChance = 0;
    double doubleChance = 0;
    double cookTimeBonus = 0;
    double panValue = 0;
    /// The title skills (repair levels) that raise a day's pay or its pace, by their index.
    std::map<int, TitleSkill> titleSkills;
    /// The cart skills that raise the gold of an order, the final bonus percent, the clearance
    /// price, the day's gold at once (pockets), the waiting places, and that shorten the visit
    /// interval or the bake, or raise the experience, instant-success or double chances.
    CartSkills orderGold, finalBonus, clearance, pockets, waitPlaces, visitFaster, expFaster, cookFaster,
        instant, twice;
    /// What the title data lack or hold unreadable; the ceiling cannot be computed while any is left.
    std::vector<std::string> problems;

    static DayCeilingRules Read(const TitleDataMap& titleData);
};

/// The grill's and the stand's fixed numbers the ceiling rests on: twelve pans; a flip of
/// 2 × 0.25 s of real time, the shortest a pan's round can be (an instant success ends with it);
/// the heat gauge's top, 1; a rush of guests at most once per 25 s of open time, each bringing at
/// most the waiting places plus three.
inline constexpr int64_t kCeilingPans = 12;
inline constexpr double kCeilingFlipSeconds = 0.5;
inline constexpr double kCeilingHeatMax = 1;
inline constexpr double kCeilingRushSeconds = 25;
inline constexpr int64_t kCeilingRushExtra = 3;
/// The visit interval never counts below this, whatever the title data say.
inline constexpr double kCeilingShortestVisit = 0.25;
/// The grill's chances (instant success, doubles) count at their most; luck above them over a day
/// is what this factor on the clearance's pastries covers.
inline constexpr double kCeilingLuck = 1.25;
/// Gold added on top of every ceiling: the receipt's rounding, a clock that started the day a
/// little before the service did, and the luck of a very short day.
inline constexpr int64_t kCeilingAllowance = 1000;

/// An upper bound on the normal (single) payout of a day that lasted `lengthSeconds` from start to
/// settlement with the repair levels `levels` in force and `boost` chosen: every guest who can come
/// in that time served at once with the largest order of the best pastries, the stall levelling
/// up as fast as that allows and every level-up picking the skill that pays most, plus the grill's
/// whole output at its fastest left for the clearance. Pure; every sum is checked 64-bit and
/// saturates at the largest value rather than wrapping. A failure names what the title data lack.
Result<int64_t> DayCeiling(const DayCeilingRules& rules, const RepairLevels& levels, bool boost,
                           double lengthSeconds);
Result<int64_t> DayCeiling(const TitleDataMap& titleData, const RepairLevels& levels, bool boost,
                           double lengthSeconds);

}  // namespace service
