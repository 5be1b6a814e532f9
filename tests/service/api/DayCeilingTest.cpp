// The ceiling of a day's payout, on the shipped title data: the best price 20, the cart skills'
// 22 gold an order, 25 % of final bonus, 650 gold of pockets and a clearance price of 17.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "service/api/DayCeiling.h"
#include "service/api/TitleDataSet.h"
#include "tests/service/ServiceTestSupport.h"

namespace service::testing {
namespace {

TitleDataMap Shipped() {
    ScratchDir dir;
    CopyShippedTitleData(dir / "td");
    TitleDataSet set;
    auto problems = TitleDataSet::Load(dir / "td", 2'147'483'647, set);
    EXPECT_TRUE(problems.empty()) << problems.front();
    return set.values;
}

TEST(DayCeilingTest, ReadsTheNumbersThatRaiseADaysPayFromTheTitleData) {
    DayCeilingRules rules = DayCeilingRules::Read(Shipped());
    ASSERT_TRUE(rules.problems.empty()) << rules.problems.front();
    EXPECT_EQ(rules.bestPrice, 20);
    EXPECT_EQ(rules.cartOrderGold, 22);  // SuperCheeseTopping 5 × 2, CheapChesseTopping 3 × 4
    EXPECT_DOUBLE_EQ(rules.cartFinalBonus, 25);
    EXPECT_EQ(rules.cartPocketGold, 650);  // 5 × 20 + 3 × 50 + 2 × 100 + 1 × 200
    EXPECT_EQ(rules.clearancePrice, 17);   // CleanerSale 2, ClearanceSale 5 × 3
    EXPECT_EQ(rules.orderGoldSkill.maxLevel, 10);
    EXPECT_DOUBLE_EQ(rules.finalBonusSkill.power, 0.02);
}

// 24 pastries a flip (12 pans, doubles) at the best price and bonus, scaled by boost and the bonus
// percent, plus the pockets, plus the allowance.
TEST(DayCeilingTest, FollowsTheFormulaForLevelsBoostAndLength) {
    const DayCeilingRules rules = DayCeilingRules::Read(Shipped());
    const RepairLevels none;
    const RepairLevels top = {{14, 10}, {1, 10}, {5, 10}};
    struct Case {
        const char* what;
        RepairLevels levels;
        bool boost;
        double seconds;
        int64_t ceiling;
    };
    const Case cases[] = {
        // 24 × 42 × 1.25 + 650 × 1.25 = 2072.5, rounded up, + 1000.
        {"no time, no levels", none, false, 0, 3073},
        {"a partial flip counts nothing more", none, false, 0.49, 3073},
        // 21 take-offs a pan: 504 × 52.50 + 812.5.
        {"ten seconds", none, false, 10, 28273},
        // 52 gold a pastry, 145 % doubled: 24 × 150.80 + 650 × 2.90.
        {"every level at its maximum, boosted", top, true, 0, 6505},
        {"levels above the maximum count as the maximum", {{14, 1000}, {1, 1000}}, true, 0, 6505},
        {"negative levels count as none", {{14, -5}, {1, -5}}, false, 0, 3073},
        {"a negative length counts as none", none, false, -100, 3073},
        {"no length at all", none, false, std::nan(""), 3073},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto ceiling = DayCeiling(rules, c.levels, c.boost, c.seconds);
        ASSERT_TRUE(ceiling.ok) << ceiling.error.Report();
        EXPECT_EQ(ceiling.value, c.ceiling);
    }
    // The title-data form reads the same numbers.
    auto direct = DayCeiling(Shipped(), top, true, 0);
    ASSERT_TRUE(direct.ok);
    EXPECT_EQ(direct.value, 6505);
}

TEST(DayCeilingTest, GrowsWithTimeAndSaturatesInsteadOfWrapping) {
    const DayCeilingRules rules = DayCeilingRules::Read(Shipped());
    int64_t previous = 0;
    for (double seconds : {0.0, 1.0, 60.0, 600.0, 86'400.0, 1e9, 1e15}) {
        auto ceiling = DayCeiling(rules, {{14, 10}, {1, 10}}, true, seconds);
        ASSERT_TRUE(ceiling.ok);
        EXPECT_GT(ceiling.value, previous) << seconds << " s";
        previous = ceiling.value;
    }
    for (double seconds : {1e18, 1e300, std::numeric_limits<double>::infinity()}) {
        auto ceiling = DayCeiling(rules, {}, true, seconds);
        ASSERT_TRUE(ceiling.ok);
        EXPECT_EQ(ceiling.value, std::numeric_limits<int64_t>::max()) << seconds << " s";
    }
    // Absurd title data saturate too.
    TitleDataMap data = Shipped();
    data["Burn_Excellent"] = "5,1e300,0,0";
    data["BurngoldPocket_XL"] = "39,0.3,x,x,x,1e18,1e18,0";
    auto huge = DayCeiling(data, {}, false, 1000);
    ASSERT_TRUE(huge.ok);
    EXPECT_EQ(huge.value, std::numeric_limits<int64_t>::max());
}

TEST(DayCeilingTest, RefusesTitleDataThatLackWhatItNeeds) {
    struct Case {
        const char* key;
        const char* value;  // null: removed
        const char* named;
    };
    const Case cases[] = {
        {"Burn_Excellent", nullptr, "Burn_Excellent"},    {"Burn_Good", "2,ten,6,12", "Burn_Good"},
        {"TitleSkill_14", "14,1.0,x,x", "TitleSkill_14"}, {"FountainPen", nullptr, "FountainPen"},
        {"CleanerSale", "cheap", "CleanerSale"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        TitleDataMap data = Shipped();
        if (c.value) {
            data[c.key] = c.value;
        } else {
            data.erase(c.key);
        }
        auto ceiling = DayCeiling(data, {}, false, 100);
        ASSERT_FALSE(ceiling.ok);
        EXPECT_EQ(ceiling.error.code, "not_found");
        EXPECT_NE(ceiling.error.message.find(c.named), std::string::npos) << ceiling.error.message;
    }
}

}  // namespace
}  // namespace service::testing
