#include "service/api/DayCeiling.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include "service/api/TitleRow.h"

namespace service {

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

// Title skills (repair levels) that raise a day's pay, by index.
constexpr int kOrderGoldSkill = 14;
constexpr int kFinalBonusSkill = 1;

// The cart skills that can be picked during a day and raise its pay, by their title-data keys: the
// gold an order gains, the settlement bonus, the gold pockets and the clearance price. The others
// change the pace of the day, which the measured length already holds.
constexpr const char* kOrderGoldCartSkills[] = {"SuperCheeseTopping", "CheapChesseTopping"};
constexpr const char* kFinalBonusCartSkills[] = {"FountainPen"};
constexpr const char* kPocketCartSkills[] = {"BurngoldPocket_S", "BurngoldPocket_M", "BurngoldPocket_L",
                                             "BurngoldPocket_XL"};
constexpr const char* kClearanceCartSkills[] = {"ClearanceSale"};
constexpr const char* kBakeStates[] = {"Burn_Vlow",  "Burn_Low",    "Burn_Good",
                                       "Burn_Burnt", "Burn_Vburnt", "Burn_Excellent"};

int64_t Add(int64_t a, int64_t b) {
    int64_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? kMax : sum;
}

int64_t Multiply(int64_t a, int64_t b) {
    int64_t product = 0;
    return __builtin_mul_overflow(a, b, &product) ? kMax : product;
}

/// A non-negative amount rounded up to whole units, saturating; NaN and negatives count as 0. A
/// millionth is forgiven first, so that 0.02 × 10 × 100 is 20 and not 21 (the allowance covers what
/// the game's own float arithmetic may add).
int64_t WholeUp(double value) {
    if (!(value > 0)) {
        return 0;
    }
    const double up = std::ceil(value - 1e-6);
    return up >= 9.2e18 ? kMax : static_cast<int64_t>(up);
}

/// Field `index` of a comma-separated title-data row, read as the game reads it (by position).
std::optional<double> Field(std::string_view row, int index) {
    const auto field = TitleRowField(row, index);
    if (!field) {
        return std::nullopt;
    }
    const std::string_view text = *field;
    double value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

class Reader {
public:
    explicit Reader(const TitleDataMap& data, std::vector<std::string>& problems)
        : data_(data), problems_(problems) {}

    /// Field `index` of the row under `key`; a missing key or field is a problem.
    double RowField(const std::string& key, int index, const char* what) {
        auto found = data_.find(key);
        if (found == data_.end()) {
            problems_.push_back(fmt::format("the title data have no \"{}\"", key));
            return 0;
        }
        auto value = Field(found->second, index);
        if (!value) {
            problems_.push_back(fmt::format("the {} of title data \"{}\" is not a number", what, key));
            return 0;
        }
        return *value;
    }

    /// A plain number; absent counts as 0, as the game's default stats start from nothing.
    double Number(const char* key) {
        auto found = data_.find(key);
        if (found == data_.end()) {
            return 0;
        }
        auto value = Field(found->second, 0);
        if (!value) {
            problems_.push_back(fmt::format("title data \"{}\" is not a number", key));
            return 0;
        }
        return *value;
    }

    DayCeilingRules::TitleSkill Skill(int index) {
        const std::string key = fmt::format("TitleSkill_{}", index);
        return {RowField(key, 4, "power"),
                static_cast<int64_t>(std::max(0.0, RowField(key, 5, "max level")))};
    }

    /// The most a cart skill's lasting benefit gives at its maximum level: int(level × plusPower).
    int64_t CartBenefit(const char* key) {
        const double maxLevel = RowField(key, 5, "max level");
        const double plus = RowField(key, 6, "plus power");
        return WholeUp(std::trunc(std::max(0.0, maxLevel) * plus));
    }

    /// The one-time gold of a pocket: int(plusPower) each time it is picked, up to its maximum level.
    int64_t CartPockets(const char* key) {
        const double maxLevel = RowField(key, 5, "max level");
        const double plus = RowField(key, 6, "plus power");
        return Multiply(WholeUp(std::trunc(plus)), WholeUp(maxLevel));
    }

private:
    const TitleDataMap& data_;
    std::vector<std::string>& problems_;
};

int64_t LevelOf(const RepairLevels& levels, int skill, int64_t maxLevel) {
    auto found = levels.find(skill);
    if (found == levels.end()) {
        return 0;
    }
    return std::clamp<int64_t>(found->second, 0, maxLevel);
}

}  // namespace

DayCeilingRules DayCeilingRules::Read(const TitleDataMap& titleData) {
    DayCeilingRules rules;
    Reader read(titleData, rules.problems);
    double best = 0;
    for (const char* state : kBakeStates) {
        best = std::max(best, read.RowField(state, 1, "price"));
    }
    rules.bestPrice = WholeUp(best);
    rules.basePriceBonus = read.Number("BurnPriceBonus");
    rules.orderGoldSkill = read.Skill(kOrderGoldSkill);
    rules.finalBonusSkill = read.Skill(kFinalBonusSkill);
    for (const char* skill : kOrderGoldCartSkills) {
        rules.cartOrderGold = Add(rules.cartOrderGold, read.CartBenefit(skill));
    }
    for (const char* skill : kFinalBonusCartSkills) {
        rules.cartFinalBonus += static_cast<double>(read.CartBenefit(skill));
    }
    for (const char* skill : kPocketCartSkills) {
        rules.cartPocketGold = Add(rules.cartPocketGold, read.CartPockets(skill));
    }
    rules.clearancePrice = WholeUp(std::trunc(read.Number("CleanerSale")));
    for (const char* skill : kClearanceCartSkills) {
        rules.clearancePrice = Add(rules.clearancePrice, read.CartBenefit(skill));
    }
    return rules;
}

Result<int64_t> DayCeiling(const DayCeilingRules& rules, const RepairLevels& levels, bool boost,
                           double lengthSeconds) {
    if (!rules.problems.empty()) {
        return Result<int64_t>::Failure(errc::kNotFound,
                                        "a day's ceiling cannot be computed: " + rules.problems.front());
    }
    // Take-offs of one pan: one per flip, and one more for a flip under way when the day started.
    const double flips = lengthSeconds > 0 ? std::floor(lengthSeconds / kCeilingFlipSeconds) : 0;
    const int64_t takeOffs = Add(flips >= 9.2e18 ? kMax : static_cast<int64_t>(flips), 1);
    const int64_t pastries = Multiply(Multiply(kCeilingPans, kCeilingPastriesPerTakeOff), takeOffs);

    // Gold of one sold pastry: the best price, plus the whole of its order's bonus (an order takes
    // at least one pastry).
    const double repairOrderGold =
        rules.orderGoldSkill.power *
        static_cast<double>(LevelOf(levels, kOrderGoldSkill, rules.orderGoldSkill.maxLevel));
    const int64_t orderGold = Add(WholeUp(rules.basePriceBonus + repairOrderGold), rules.cartOrderGold);
    const int64_t perPastry = Add(rules.bestPrice, orderGold);

    // The receipt: (takings × boost) plus its bonus percent, plus the clearance of what is left.
    const double repairFinal =
        rules.finalBonusSkill.power *
        static_cast<double>(LevelOf(levels, kFinalBonusSkill, rules.finalBonusSkill.maxLevel)) * 100;
    const int64_t percent = Add(100, WholeUp(std::max(0.0, repairFinal) + rules.cartFinalBonus));
    const int64_t scale = Multiply(boost ? 2 : 1, percent);  // in hundredths

    // Every pastry made is either sold or left on the shelf, so each counts once, at the better of
    // the two.
    const int64_t pastryHundredths =
        std::max(Multiply(perPastry, scale), Multiply(rules.clearancePrice, 100));
    const int64_t hundredths =
        Add(Multiply(pastries, pastryHundredths), Multiply(rules.cartPocketGold, scale));
    const int64_t gold = hundredths == kMax ? kMax : hundredths / 100 + (hundredths % 100 != 0 ? 1 : 0);
    return Result<int64_t>::Success(Add(gold, kCeilingAllowance));
}

Result<int64_t> DayCeiling(const TitleDataMap& titleData, const RepairLevels& levels, bool boost,
                           double lengthSeconds) {
    return DayCeiling(DayCeilingRules::Read(titleData), levels, boost, lengthSeconds);
}

}  // namespace service
