#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "service/api/Answers.h"
#include "service/api/Error.h"

namespace service {

/// The title-data numbers the ceiling of a day's takings is made of, read once. docs/backend.md
/// gives the formula.
struct DayCeilingRules {
    struct TitleSkill {
        double power = 0;
        int64_t maxLevel = 0;
    };

    /// Gold per pastry of the best bake state ("Burn_*" field 1), whole gold rounded up.
    int64_t bestPrice = 0;
    /// "BurnPriceBonus".
    double basePriceBonus = 0;
    /// The title skills that raise what a day pays: 14 (gold an order) and 1 (final bonus percent).
    TitleSkill orderGoldSkill;
    TitleSkill finalBonusSkill;
    /// The most gold an order gains from the cart skills that raise it, each at its maximum level.
    int64_t cartOrderGold = 0;
    /// The most percent the cart skills add to the settlement bonus.
    double cartFinalBonus = 0;
    /// The most gold the gold-pocket cart skills put into one day, each picked to its maximum.
    int64_t cartPocketGold = 0;
    /// The most a pastry left on the shelf pays at the close ("CleanerSale" plus its cart skill).
    int64_t clearancePrice = 0;
    /// What the title data lack or hold unreadable; the ceiling cannot be computed while any is left.
    std::vector<std::string> problems;

    static DayCeilingRules Read(const TitleDataMap& titleData);
};

/// The grill's fixed numbers the ceiling rests on: twelve pans, at most two pastries from one take
/// off (a double), and no pan that gives up a pastry more often than once per flip of 2 × 0.25 s
/// of real time (an instant success ends at the end of the flip whatever the heat).
inline constexpr int64_t kCeilingPans = 12;
inline constexpr int64_t kCeilingPastriesPerTakeOff = 2;
inline constexpr double kCeilingFlipSeconds = 0.5;
/// Gold added on top of every ceiling, for the rounding of the receipt and a clock that started
/// the day a little before the service did.
inline constexpr int64_t kCeilingAllowance = 1000;

/// An upper bound on the normal (single) payout of a day that lasted `lengthSeconds` from start to
/// settlement with the repair levels `levels` in force and `boost` chosen. Pure; every sum is
/// checked 64-bit and saturates at the largest value rather than wrapping. A failure names what
/// the title data lack.
Result<int64_t> DayCeiling(const DayCeilingRules& rules, const RepairLevels& levels, bool boost,
                           double lengthSeconds);
Result<int64_t> DayCeiling(const TitleDataMap& titleData, const RepairLevels& levels, bool boost,
                           double lengthSeconds);

}  // namespace service
