// The balance simulator: the fixed-step clock, the scripted players on the real game, and the
// numbers a seed gives.

#include <gtest/gtest.h>

#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

#include "app/sim/DayRecord.h"
#include "app/sim/Policy.h"
#include "app/sim/SimGame.h"
#include "engine/core/World.h"
#include "engine/platform/HeadlessClock.h"
#include "engine/time/Time.h"
#include "game/stand/CartManager.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"
#include "game/state/SaveData.h"

namespace {

GameSpec Spec(const char* policy, uint32_t seed) {
    GameSpec spec;
    spec.policy = *Policy::Named(policy);
    spec.seed = seed;
    return spec;
}

/// One day from the lobby to its close.
DayRecord PlayOneDay(const GameSpec& spec) {
    SimGame game(spec);
    DayRecord day;
    EXPECT_TRUE(game.Start()) << game.error();
    EXPECT_TRUE(game.PlayDay(day)) << game.error();
    return day;
}

double GoodShare(const DayRecord& d) {
    const int made = std::accumulate(d.baked.begin(), d.baked.end(), 0);
    return made > 0 ? static_cast<double>(d.baked[2] + d.baked[5]) / made : 0;
}

}  // namespace

TEST(HeadlessClockTest, FramesCoverTheStepAndTheGameTimeFollowsTheTimeScale) {
    engine::Time::Reset();
    engine::HeadlessClock clock;
    double covered = 0;
    clock.SetAfterFrame([&](float step) { covered += step; });
    clock.StepSeconds(150);
    EXPECT_EQ(clock.frames(), 9000);
    EXPECT_NEAR(engine::Time::unscaledTime(), 150, 1e-3);
    EXPECT_NEAR(covered, 150, 1e-3);
    engine::Time::SetTimeScale(0);
    clock.Step(60);
    EXPECT_NEAR(engine::Time::time(), 150, 1e-3) << "game time stands while the scale is 0";
    engine::Time::SetTimeScale(1);

    // A step out of range is brought into it rather than stalling or replaying a long frame.
    for (float step : {0.f, -1.f}) {
        clock.SetStep(step);
        EXPECT_FLOAT_EQ(clock.step(), engine::HeadlessClock::kDefaultStep);
    }
    clock.SetStep(5);
    EXPECT_FLOAT_EQ(clock.step(), engine::Time::kMaximumDeltaTime);
    EXPECT_TRUE(clock.StepUntil([&] { return clock.frames() >= 9010; }, 100));
    EXPECT_FALSE(clock.StepUntil([] { return false; }, 3));
    engine::World::Get().Reset();
    engine::Time::Reset();
}

TEST(SimulatorTest, TheCarefulPlayerTakesPastriesOffGoldenAndTheHastyOneEarly) {
    const DayRecord careful = PlayOneDay(Spec("careful", 7));
    const DayRecord hasty = PlayOneDay(Spec("hasty", 7));
    for (const DayRecord* d : {&careful, &hasty}) {
        SCOPED_TRACE(d->policy);
        const int made = std::accumulate(d->baked.begin(), d->baked.end(), 0);
        // Twelve pans worked through the whole day, and the guests served from the shelf: each
        // served one lengthens the day (the picked skills may lengthen it more).
        EXPECT_GT(made, 60);
        EXPECT_GT(d->guestsServed, 0);
        EXPECT_LE(d->guestsServed + d->guestsFailed, d->guestsVisited);
        EXPECT_EQ(d->pastriesSold + d->shelfLeft, made) << "every pastry made was sold or is on the shelf";
        EXPECT_EQ(d->level, std::max(1, d->level));
    }
    EXPECT_GT(GoodShare(careful), 0.8) << careful.ToJsonLine();
    EXPECT_LT(careful.baked[3] + careful.baked[4], 5) << "the careful player lets few pastries burn";
    EXPECT_GT(hasty.baked[1], hasty.baked[2]) << "the hasty player takes most off at 조금 덜 익은";
    EXPECT_LT(GoodShare(hasty), GoodShare(careful));
}

TEST(SimulatorTest, ASeedReplaysTheSameDayAndAnotherSeedPlaysAnother) {
    const std::string first = PlayOneDay(Spec("careful", 11)).ToJsonLine();
    EXPECT_EQ(PlayOneDay(Spec("careful", 11)).ToJsonLine(), first);
    EXPECT_NE(PlayOneDay(Spec("careful", 12)).ToJsonLine(), first);
}

TEST(SimulatorTest, UnusableTitleDataIsRefusedWithItsReason) {
    GameSpec spec = Spec("careful", 1);
    spec.titleDataDir = "/nonexistent/title-data";
    SimGame game(spec);
    EXPECT_FALSE(game.Start());
    EXPECT_NE(game.error().find("/nonexistent/title-data"), std::string::npos) << game.error();
}

TEST(DayRecordTest, AJsonLineReadsBackAndThePayoutRuleMatchesTheReceipt) {
    DayRecord d;
    d.seed = 3;
    d.day = 2;
    d.policy = "careful";
    d.baked = {1, 2, 3, 4, 5, 6};
    d.repairLevels = {{0, 2}, {14, 1}};
    // Boost, 1,000 gold of sales, a 10 % bonus and three golden pastries left at 5 gold each.
    d.takings = 1000;
    d.boost = true;
    d.finalBonusPercent = 10;
    d.shelfGood = 3;
    d.cleanerPrice = 5;
    EXPECT_EQ(d.ExpectedPayout(), 2215);
    d.payout = 2215;
    auto back = DayRecord::FromJsonLine(d.ToJsonLine());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ToJsonLine(), d.ToJsonLine());
    // A negative bonus takes gold away; no boost, no clearance.
    d.boost = false;
    d.finalBonusPercent = -12.5f;
    d.shelfGood = 0;
    EXPECT_EQ(d.ExpectedPayout(), 875);
    for (const char* bad : {"", "{", "[]", R"({"seed":1})"}) {
        EXPECT_FALSE(DayRecord::FromJsonLine(bad)) << bad;
    }
}

namespace {

const std::string kSim = std::string(BUNGEO_ASSET_DIR) + "/../app/sim/bungeo-sim";

/// Runs bungeo-sim with `args` and answers its JSON lines (its exit status in `status`).
std::vector<std::string> RunSim(const std::string& args, int& status) {
    const std::string command = kSim + " --quiet " + args + " 2>/dev/null";
    std::vector<std::string> lines;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        status = -1;
        return lines;
    }
    std::string line;
    char chunk[4096];
    while (std::fgets(chunk, sizeof chunk, pipe)) {
        line += chunk;
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
            lines.push_back(line);
            line.clear();
        }
    }
    status = ::pclose(pipe);
    return lines;
}

}  // namespace

TEST(SimulatorRunTest, ThreeDaysPerPolicySettleByThePayoutRuleAndReplayWhateverTheJobs) {
    for (const char* policy : {"careful", "hasty"}) {
        SCOPED_TRACE(policy);
        int status = 0;
        const std::string args = std::string("--days 3 --seed 21 --seeds 2 --policy ") + policy;
        const std::vector<std::string> one = RunSim(args + " --jobs 1", status);
        ASSERT_EQ(one.size(), 6u) << "exit status " << status;
        for (const std::string& line : one) {
            auto day = DayRecord::FromJsonLine(line);
            ASSERT_TRUE(day) << line;
            EXPECT_EQ(day->payout, day->ExpectedPayout()) << line;
            EXPECT_EQ(day->goldClearance, day->shelfGood * day->cleanerPrice);
            EXPECT_GE(day->goldAfter, 0);
        }
        const std::vector<std::string> two = RunSim(args + " --jobs 2", status);
        EXPECT_EQ(two, one) << "the numbers of a seed depend on --jobs";
    }
}

TEST(SimulatorTest, ALevelUpIsPickedThroughThePopupByThePolicysRule) {
    for (const char* policy : {"careful", "hasty"}) {
        SCOPED_TRACE(policy);
        SimGame game(Spec(policy, 5));
        ASSERT_TRUE(game.Start()) << game.error();
        DayRecord day;
        ASSERT_TRUE(game.OpenDay(day)) << game.error();
        // Enough experience for a level at once: the bar fills and the selection opens.
        Managers::Game().SaveData()->SetCartExp(1000);
        Managers::Cart().isExpUpper = true;
        ASSERT_TRUE(game.CloseDay(day)) << game.error();
        EXPECT_GE(day.level, 2);
        EXPECT_EQ(day.skillsPicked, day.level - 1) << "every level-up was picked and the day went on";
    }
}
