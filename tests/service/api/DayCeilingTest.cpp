// The ceiling of a day's payout: its model on a small stand whose numbers can be followed by hand,
// and its shape on the shipped title data.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "service/api/DayCeiling.h"
#include "service/api/TitleDataSet.h"
#include "tests/service/ServiceTestSupport.h"

namespace service::testing {
namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

TitleDataMap Shipped() {
    ScratchDir dir;
    CopyShippedTitleData(dir / "td");
    TitleDataSet set;
    auto problems = TitleDataSet::Load(dir / "td", 2'147'483'647, set);
    EXPECT_TRUE(problems.empty()) << problems.front();
    return set.values;
}

/// The shipped data with a stand simple enough to count by hand: a guest every 10 s and a rush
/// of 3 (an empty line plus three) every 25 s from the opening, every order 2 pastries of at most
/// 10 gold, no level-up all day, no cart skill that pays, no grill chances, nothing for the
/// clearance.
TitleDataMap HandStand() {
    TitleDataMap data = Shipped();
    data["GuestVisitDelay"] = "10";
    data["GuestWaitCount"] = "0";
    data["OrderMin"] = "2";
    data["OrderMax"] = "3";
    data["CartExpMaxDefault"] = "1000000000";
    data["CartExpMaxUpperDefault"] = "0";
    data["CleanerSale"] = "0";
    data["BurnSuccess"] = "0";
    data["BurnDouble"] = "0";
    data["Burn_Excellent"] = "5,10,0,0";
    for (const char* skill : {"SuperCheeseTopping",
                              "CheapChesseTopping",
                              "FountainPen",
                              "ClearanceSale",
                              "BurngoldPocket_S",
                              "BurngoldPocket_M",
                              "BurngoldPocket_L",
                              "BurngoldPocket_XL",
                              "Kiosk",
                              "HandmadeNumberTicket",
                              "PromotionalInflatableDoll",
                              "Flyer",
                              "SNSFollowBack",
                              "OnewaySNSFollow",
                              "MoltenCore",
                              "HotFryingPan",
                              "SuperProtein",
                              "ChickenBreast",
                              "MiniBurnPan",
                              "Scissors"}) {
        data[skill] = "0,1.0,이름,설명,팁,5,0,0";
    }
    return data;
}

TEST(DayCeilingTest, CountsTheGuestsWhoCanComeAndTheBestOrderEachCanPay) {
    const DayCeilingRules rules = DayCeilingRules::Read(HandStand());
    ASSERT_TRUE(rules.problems.empty()) << rules.problems.front();
    struct Case {
        const char* what;
        RepairLevels levels;
        bool boost;
        double seconds;
        int64_t ceiling;
    };
    // 20 gold a guest, and the allowance of 1,000 on top.
    const Case cases[] = {
        {"settled at once after the start: the opening rush alone", {}, false, 0, 1000 + 3 * 20},
        {"a moment later, before the first guest", {}, false, 9.9, 1000 + 3 * 20},
        {"the first guest after 10 s", {}, false, 10, 1000 + 4 * 20},
        {"25 s: guests at 10 and 20, rushes at 0 and 25", {}, false, 25, 1000 + 8 * 20},
        {"the boost doubles the takings", {}, true, 25, 1000 + 2 * 8 * 20},
        {"the final bonus (title skill 1 at 10: +20 %)", {{1, 10}}, false, 25, 1000 + 8 * 24},
        {"a shorter visit interval (title skill 7 at 8: 9 s) brings a guest at 27 s",
         {{7, 8}},
         false,
         27,
         1000 + 9 * 20},
        {"without it there are still eight", {}, false, 27, 1000 + 8 * 20},
        {"the gold an order gains (title skill 14 at 10)", {{14, 10}}, false, 25, 1000 + 8 * 30},
        {"levels above the maximum count as the maximum", {{14, 1000}}, false, 25, 1000 + 8 * 30},
        {"negative levels count as none", {{14, -5}, {1, -5}}, false, 25, 1000 + 8 * 20},
        {"a negative length counts as none", {}, false, -100, 1000 + 3 * 20},
        {"no length at all", {}, false, std::nan(""), 1000 + 3 * 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto ceiling = DayCeiling(rules, c.levels, c.boost, c.seconds);
        ASSERT_TRUE(ceiling.ok) << ceiling.error.Report();
        EXPECT_EQ(ceiling.value, c.ceiling);
    }
}

TEST(DayCeilingTest, TheStallLevelsUpAndTheClearanceCountsTheGrillsOutput) {
    // Levels: a goal of 20 and no more after it: every guest's 20 gold of experience is a level,
    // and every second level one more pastry an order.
    TitleDataMap levelling = HandStand();
    levelling["CartExpMaxDefault"] = "20";
    auto grown = DayCeiling(levelling, {}, false, 0);
    ASSERT_TRUE(grown.ok) << grown.error.Report();
    // The opening rush at levels 1, 2 and 3: orders of 2, 3 and 3 pastries.
    EXPECT_EQ(grown.value, 1000 + (2 + 3 + 3) * 10);

    // The clearance: 3 gold a good pastry; twelve pans each give one per round of the flip (0.5 s)
    // and the bake to golden (6 s at 1 + 2 × 0.25 = 1.5 times real time), 4.5 s, one round under
    // way at the start, and the luck factor on top.
    TitleDataMap clearing = HandStand();
    clearing["CleanerSale"] = "3";
    auto cleared = DayCeiling(clearing, {}, false, 45);
    ASSERT_TRUE(cleared.ok) << cleared.error.Report();
    const double pastries = 12 * (45 / 4.5 + 1) * kCeilingLuck;
    const int64_t guests = 4 + 2 * 3;  // at 10, 20, 30, 40; rushes at 0 and 25
    EXPECT_EQ(cleared.value, 1000 + guests * 20 + static_cast<int64_t>(std::ceil(pastries * 3 - 1e-6)));
}

TEST(DayCeilingTest, OnTheShippedDataItGrowsWithTimeLevelsAndBoostAndSaturates) {
    const DayCeilingRules rules = DayCeilingRules::Read(Shipped());
    ASSERT_TRUE(rules.problems.empty()) << rules.problems.front();
    EXPECT_EQ(rules.bestPrice, 20);
    EXPECT_DOUBLE_EQ(rules.goodStart, 6);
    ASSERT_EQ(rules.pockets.size(), 4u);
    EXPECT_DOUBLE_EQ(rules.pockets.front().perLevel, 200);  // the most generous first
    EXPECT_EQ(rules.titleSkills.at(14).maxLevel, 10);

    const RepairLevels top = {{1, 10}, {7, 8}, {9, 10}, {10, 10}, {11, 1}, {12, 10}, {13, 5}, {14, 10}};
    int64_t previous = 0;
    for (double seconds : {0.0, 1.0, 60.0, 600.0, 86'400.0}) {
        SCOPED_TRACE(seconds);
        auto plain = DayCeiling(rules, {}, false, seconds);
        auto upgraded = DayCeiling(rules, top, false, seconds);
        auto boosted = DayCeiling(rules, top, true, seconds);
        ASSERT_TRUE(plain.ok && upgraded.ok && boosted.ok);
        EXPECT_GT(plain.value, previous);
        EXPECT_GT(upgraded.value, plain.value);
        EXPECT_GT(boosted.value, upgraded.value);
        previous = plain.value;
    }
    for (double seconds : {1e18, 1e300, std::numeric_limits<double>::infinity()}) {
        auto ceiling = DayCeiling(rules, {}, true, seconds);
        ASSERT_TRUE(ceiling.ok);
        EXPECT_EQ(ceiling.value, kMax) << seconds << " s";
    }
    // Absurd title data saturate too.
    TitleDataMap data = Shipped();
    data["Burn_Excellent"] = "5,1e300,0,0";
    auto huge = DayCeiling(data, {}, false, 1000);
    ASSERT_TRUE(huge.ok);
    EXPECT_EQ(huge.value, kMax);
    // So does a line no day could walk through.
    data = Shipped();
    data["GuestWaitCount"] = "1e12";
    auto crowd = DayCeiling(data, {}, false, 10);
    ASSERT_TRUE(crowd.ok);
    EXPECT_EQ(crowd.value, kMax);
    // A stall that levels up without end has no bound short of the largest.
    data = Shipped();
    data["CartExpMaxDefault"] = "0";
    data["CartExpMaxUpperDefault"] = "0";
    auto endless = DayCeiling(data, {}, false, 100);
    ASSERT_TRUE(endless.ok);
    EXPECT_EQ(endless.value, kMax);
}

TEST(DayCeilingTest, RefusesTitleDataThatLackWhatItNeeds) {
    struct Case {
        const char* key;
        const char* value;  // null: removed
        const char* named;
    };
    const Case cases[] = {
        {"Burn_Excellent", nullptr, "Burn_Excellent"},    {"Burn_Good", "2,10,six,12", "Burn_Good"},
        {"TitleSkill_14", "14,1.0,x,x", "TitleSkill_14"}, {"FountainPen", nullptr, "FountainPen"},
        {"CleanerSale", "cheap", "CleanerSale"},          {"GuestVisitDelay", "soon", "GuestVisitDelay"},
        {"Kiosk", "2,1.0,x,x,x,many,1,0", "Kiosk"},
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
