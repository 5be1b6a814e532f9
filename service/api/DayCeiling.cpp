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

// The title skills (repair levels) the ceiling reads, by index.
constexpr int kFinalBonusSkill = 1;
constexpr int kVisitSkill = 7;
constexpr int kInstantSkill = 9;
constexpr int kDoubleSkill = 10;
constexpr int kStartPickSkill = 11;
constexpr int kExpSkill = 12;
constexpr int kCookSkill = 13;
constexpr int kOrderGoldSkill = 14;
constexpr int kTitleSkills[] = {kFinalBonusSkill, kVisitSkill, kInstantSkill, kDoubleSkill,
                                kStartPickSkill,  kExpSkill,   kCookSkill,    kOrderGoldSkill};

constexpr const char* kBakeStates[] = {"Burn_Vlow",  "Burn_Low",    "Burn_Good",
                                       "Burn_Burnt", "Burn_Vburnt", "Burn_Excellent"};

// A stall that levels up without end (title data with no experience goal) gives no bound.
constexpr int64_t kMostLevels = 100'000;
// Past this many guests the rest of the day is counted at the pace reached so far.
constexpr int64_t kMostGuestsWalked = 1'000'000;

/// A non-negative amount rounded up to whole units, saturating; NaN and negatives count as 0. A
/// millionth is forgiven first, so that 0.02 × 10 × 100 is 20 and not 21.
int64_t WholeUp(double value) {
    if (!(value > 0)) {
        return 0;
    }
    const double up = std::ceil(value - 1e-6);
    return up >= 9.2e18 ? kMax : static_cast<int64_t>(up);
}

int64_t Add(int64_t a, int64_t b) {
    int64_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? kMax : sum;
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

    /// Cart skills by their keys: what one level adds (its plus power, times `scale`; `whole` when
    /// the game truncates it per pick) and how many levels there are; the most per level first.
    DayCeilingRules::CartSkills Cart(std::initializer_list<const char*> keys, bool whole = false) {
        DayCeilingRules::CartSkills skills;
        for (const char* key : keys) {
            const double plus = RowField(key, 6, "plus power");
            const double maxLevel = RowField(key, 5, "max level");
            skills.push_back({std::max(0.0, whole ? std::trunc(plus) : plus),
                              static_cast<int64_t>(std::max(0.0, maxLevel))});
        }
        std::sort(skills.begin(), skills.end(),
                  [](const auto& a, const auto& b) { return a.perLevel > b.perLevel; });
        return skills;
    }

private:
    const TitleDataMap& data_;
    std::vector<std::string>& problems_;
};

/// The most a kind of cart skill adds with `picks` level-up picks spent on it, the best first.
double Best(const DayCeilingRules::CartSkills& skills, int64_t picks) {
    double sum = 0;
    for (const auto& skill : skills) {
        if (picks <= 0) {
            break;
        }
        const int64_t levels = std::min(picks, skill.maxLevel);
        sum += skill.perLevel * static_cast<double>(levels);
        picks -= levels;
    }
    return sum;
}

int64_t Levels(const DayCeilingRules::CartSkills& skills) {
    int64_t sum = 0;
    for (const auto& skill : skills) {
        sum = Add(sum, skill.maxLevel);
    }
    return sum;
}

/// The day the ceiling imagines, with the levels in force: its stats at `picks` cart-skill picks.
class BestDay {
public:
    BestDay(const DayCeilingRules& rules, const RepairLevels& levels) : rules_(rules) {
        for (int skill : kTitleSkills) {
            auto rule = rules.titleSkills.find(skill);
            double power = 0;
            int64_t level = 0;
            if (rule != rules.titleSkills.end()) {
                power = rule->second.power;
                if (auto found = levels.find(skill); found != levels.end()) {
                    level = std::clamp<int64_t>(found->second, 0, rule->second.maxLevel);
                }
            }
            title_[skill] = power * static_cast<double>(level);
        }
    }

    double Title(int skill) const { return title_.at(skill); }

    // The pace of the guests and of the levels counts its cart skills at their maximum from the
    // first second: more than any picks could give, and no picks taken from the pay.
    double VisitSeconds() const {
        return std::max(kCeilingShortestVisit,
                        rules_.visitDelay - Title(kVisitSkill) - Best(rules_.visitFaster, kMax));
    }
    double RushGuests() const {
        return std::max(0.0, std::trunc(rules_.waitCount) + Best(rules_.waitPlaces, kMax)) +
               static_cast<double>(kCeilingRushExtra);
    }
    double ExpPercent() const {
        return std::max(0.0, rules_.expBonus + Title(kExpSkill) * 100 + Best(rules_.expFaster, kMax));
    }
    double OrderBonus(int64_t picks) const {
        return static_cast<double>(WholeUp(rules_.basePriceBonus + Title(kOrderGoldSkill))) +
               Best(rules_.orderGold, picks);
    }
    /// The largest order at stall level `level`: the top of the draw, plus one per two levels.
    double OrderSize(int64_t level) const {
        const double top = std::max(std::trunc(rules_.orderMin), std::trunc(rules_.orderMax) - 1);
        return std::max(0.0, top) + static_cast<double>(level / 2);
    }
    double Percent(int64_t picks) const {
        return 100 + std::max(0.0, Title(kFinalBonusSkill) * 100 + Best(rules_.finalBonus, picks));
    }
    int64_t StartPicks() const {
        return static_cast<int64_t>(std::max(0.0, std::trunc(Title(kStartPickSkill))));
    }

    /// Good pastries (golden or better) the grill makes in `seconds` with `picks` spent on its
    /// pace: every pan worked without a pause, at the top heat, on the fastest pan's speed, with
    /// the chances at their most and the luck factor on top.
    double GoodPastries(double seconds, int64_t picks) const {
        const double instant = std::clamp(
            (rules_.successChance + Title(kInstantSkill) * 100 + Best(rules_.instant, picks)) / 100, 0.0,
            1.0);
        const double twice = std::clamp(
            (rules_.doubleChance + Title(kDoubleSkill) * 100 + Best(rules_.twice, picks)) / 100, 0.0, 1.0);
        const double golden = std::max(0.0, rules_.goodStart + rules_.cookTimeBonus - Title(kCookSkill) -
                                                Best(rules_.cookFaster, picks));
        const double speed = std::max(1e-3, (1 + 2 * rules_.panValue) * kCeilingHeatMax);
        const double round = kCeilingFlipSeconds + (1 - instant) * golden / speed;
        return static_cast<double>(kCeilingPans) * (1 + twice) * (seconds / round + 1) * kCeilingLuck;
    }

private:
    const DayCeilingRules& rules_;
    std::map<int, double> title_;
};

}  // namespace

DayCeilingRules DayCeilingRules::Read(const TitleDataMap& titleData) {
    DayCeilingRules rules;
    Reader read(titleData, rules.problems);
    double best = 0;
    for (const char* state : kBakeStates) {
        best = std::max(best, read.RowField(state, 1, "price"));
    }
    rules.bestPrice = WholeUp(best);
    rules.goodStart = read.RowField("Burn_Good", 2, "start");
    rules.basePriceBonus = read.Number("BurnPriceBonus");
    rules.visitDelay = read.Number("GuestVisitDelay");
    rules.waitCount = read.Number("GuestWaitCount");
    rules.orderMin = read.Number("OrderMin");
    rules.orderMax = read.Number("OrderMax");
    rules.expGoal = read.Number("CartExpMaxDefault");
    rules.expGoalStep = read.Number("CartExpMaxUpperDefault");
    rules.expBonus = read.Number("CartExpBonus");
    rules.cleanerSale = read.Number("CleanerSale");
    rules.successChance = read.Number("BurnSuccess");
    rules.doubleChance = read.Number("BurnDouble");
    rules.cookTimeBonus = read.Number("BurnTimeBonus");
    rules.panValue = read.Number("PenValue");
    for (int skill : kTitleSkills) {
        rules.titleSkills[skill] = read.Skill(skill);
    }
    rules.orderGold = read.Cart({"SuperCheeseTopping", "CheapChesseTopping"}, true);
    rules.finalBonus = read.Cart({"FountainPen"});
    rules.clearance = read.Cart({"ClearanceSale"}, true);
    rules.pockets =
        read.Cart({"BurngoldPocket_S", "BurngoldPocket_M", "BurngoldPocket_L", "BurngoldPocket_XL"}, true);
    rules.waitPlaces = read.Cart({"Kiosk", "HandmadeNumberTicket"}, true);
    rules.visitFaster = read.Cart({"PromotionalInflatableDoll", "Flyer"});
    rules.expFaster = read.Cart({"SNSFollowBack", "OnewaySNSFollow"});
    rules.cookFaster = read.Cart({"MoltenCore", "HotFryingPan"});
    rules.instant = read.Cart({"SuperProtein", "ChickenBreast"});
    rules.twice = read.Cart({"MiniBurnPan", "Scissors"});
    return rules;
}

Result<int64_t> DayCeiling(const DayCeilingRules& rules, const RepairLevels& levels, bool boost,
                           double lengthSeconds) {
    if (!rules.problems.empty()) {
        return Result<int64_t>::Failure(errc::kNotFound,
                                        "a day's ceiling cannot be computed: " + rules.problems.front());
    }
    if (lengthSeconds == std::numeric_limits<double>::infinity()) {
        return Result<int64_t>::Success(kMax);
    }
    const double length = lengthSeconds > 0 ? lengthSeconds : 0;  // NaN too
    const BestDay day(rules, levels);

    // The guests: one per visit interval, and a rush at the opening and every 25 s after it. Each
    // is served at once with the largest order of the best pastries; the experience it brings
    // levels the stall up as soon as it fills the goal, and each level-up is one more pick.
    int64_t picks = day.StartPicks();
    int64_t level = 1;
    double exp = 0;
    double goal = std::max(1.0, std::trunc(rules.expGoal));
    double sales = 0;
    int64_t walked = 0;
    const double visit = day.VisitSeconds();
    const double rushGuests = day.RushGuests();
    if (rushGuests > static_cast<double>(kMostGuestsWalked)) {
        return Result<int64_t>::Success(kMax);  // a line no day could walk through
    }
    const double expScale = 1 + day.ExpPercent() / 100;
    double nextGuest = visit;
    double nextRush = 0;
    for (;;) {
        const bool rush = nextRush <= nextGuest;
        const double at = rush ? nextRush : nextGuest;
        if (at > length) {
            break;
        }
        const double guests = rush ? rushGuests : 1;
        if (rush) {
            nextRush += kCeilingRushSeconds;
        } else {
            nextGuest += visit;
        }
        for (double g = 0; g < guests; ++g) {
            const double pastriesGold = day.OrderSize(level) * static_cast<double>(rules.bestPrice);
            sales += pastriesGold + day.OrderBonus(picks);
            exp += std::trunc(pastriesGold * expScale);
            while (exp >= goal) {
                exp -= goal;
                goal = std::max(1.0, std::trunc(goal + rules.expGoalStep));
                ++level;
                ++picks;
                if (level > kMostLevels) {
                    return Result<int64_t>::Success(kMax);
                }
            }
        }
        walked += static_cast<int64_t>(guests);
        if (walked > kMostGuestsWalked && at > 0) {
            sales *= length / at;
            break;
        }
    }
    sales += Best(rules.pockets, picks);

    // The receipt: the takings (doubled with boost) and their bonus percent.
    const double paid = sales * (boost ? 2 : 1) * day.Percent(picks) / 100;

    // The clearance: the grill's good pastries left on the shelf, with the picks split between
    // the clearance price and the grill's pace in whichever way pays most.
    double cleared = 0;
    const int64_t clearancePicks = std::min(picks, Levels(rules.clearance));
    for (int64_t j = 0; j <= clearancePicks; ++j) {
        const double price = std::max(0.0, std::trunc(rules.cleanerSale)) + Best(rules.clearance, j);
        cleared = std::max(cleared, price * day.GoodPastries(length, picks - j));
    }
    return Result<int64_t>::Success(Add(Add(WholeUp(paid), WholeUp(cleared)), kCeilingAllowance));
}

Result<int64_t> DayCeiling(const TitleDataMap& titleData, const RepairLevels& levels, bool boost,
                           double lengthSeconds) {
    return DayCeiling(DayCeilingRules::Read(titleData), levels, boost, lengthSeconds);
}

}  // namespace service
