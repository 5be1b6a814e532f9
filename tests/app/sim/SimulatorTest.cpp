// The balance simulator: the fixed-step clock, the scripted players on the real game, and the
// numbers a seed gives.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <numeric>
#include <string>
#include <vector>

#include "app/sim/DayRecord.h"
#include "app/sim/Policy.h"
#include "app/sim/SimGame.h"
#include "engine/core/World.h"
#include "engine/platform/HeadlessClock.h"
#include "engine/time/Time.h"
#include "game/data/DataManager.h"
#include "game/stand/CartManager.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"
#include "game/state/SaveData.h"

namespace {

// `policy` must be a name that Policy::Named knows, since its result is dereferenced at once.
GameSpec Spec(const char* policy, uint32_t seed) {
    GameSpec spec;
    spec.policy = *Policy::Named(policy);
    spec.seed = seed;
    return spec;
}

/// One day from the lobby to its close.
DayRecord PlayOneDay(const GameSpec& spec) {
    // The checks here are EXPECT, not ASSERT: a fatal assertion can only stand in a function
    // returning void, and this one has to return the record. After a failure the caller still gets
    // `day`, filled as far as the game came.
    SimGame game(spec);
    DayRecord day;
    EXPECT_TRUE(game.Start()) << game.error();
    EXPECT_TRUE(game.PlayDay(day)) << game.error();
    return day;
}

// Slots 2 and 5 of `baked` count as good. A day without pastries gives 0 instead of a division by
// zero.
double GoodShare(const DayRecord& d) {
    const int made = std::accumulate(d.baked.begin(), d.baked.end(), 0);
    return made > 0 ? static_cast<double>(d.baked[2] + d.baked[5]) / made : 0;
}

// Sums the levels of every repair skill in the record. `repairLevels` holds the state after the
// evening, not only that evening's purchases, so the tests compare this with a running total.
int LevelsOf(const DayRecord& d) {
    int levels = 0;
    for (const auto& [index, level] : d.repairLevels) {
        levels += level;
    }
    return levels;
}

}  // namespace

TEST(HeadlessClockTest, FramesCoverTheStepAndTheGameTimeFollowsTheTimeScale) {
    // engine::Time is shared by the whole process, so the test resets it here and again at its end
    // to keep its frames out of other tests.
    engine::Time::Reset();
    engine::HeadlessClock clock;
    double covered = 0;
    clock.SetAfterFrame([&](float step) { covered += step; });
    clock.StepSeconds(150);
    // 150 seconds in 9,000 frames means 60 frames a second at the default step.
    EXPECT_EQ(clock.frames(), 9000);
    EXPECT_NEAR(engine::Time::unscaledTime(), 150, 1e-3);
    EXPECT_NEAR(covered, 150, 1e-3);
    // Only game time obeys the scale. The frames stepped at scale 0 must leave it at the 150
    // seconds reached above.
    engine::Time::SetTimeScale(0);
    clock.Step(60);
    EXPECT_NEAR(engine::Time::time(), 150, 1e-3) << "game time stands while the scale is 0";
    engine::Time::SetTimeScale(1);

    // A step out of range is brought into it rather than stalling or replaying a long frame.
    for (float step : {0.f, -1.f}) {
        // Zero and negative steps fall back to the default, while the step of 5 below is cut to
        // the longest delta the engine allows.
        clock.SetStep(step);
        EXPECT_FLOAT_EQ(clock.step(), engine::HeadlessClock::kDefaultStep);
    }
    clock.SetStep(5);
    EXPECT_FLOAT_EQ(clock.step(), engine::Time::kMaximumDeltaTime);
    // StepUntil answers whether the condition came true within its limit, so the second call,
    // whose condition never holds, must give up and return false.
    EXPECT_TRUE(clock.StepUntil([&] { return clock.frames() >= 9010; }, 100));
    EXPECT_FALSE(clock.StepUntil([] { return false; }, 3));
    engine::World::Get().Reset();
    engine::Time::Reset();
}

TEST(SimulatorTest, TheCarefulPlayerTakesPastriesOffGoldenAndTheHastyOneEarly) {
    // Both players get seed 7, so the differences checked below come from their policies and not
    // from the seed.
    const DayRecord careful = PlayOneDay(Spec("careful", 7));
    const DayRecord hasty = PlayOneDay(Spec("hasty", 7));
    for (const DayRecord* d : {&careful, &hasty}) {
        SCOPED_TRACE(d->policy);
        const int made = std::accumulate(d->baked.begin(), d->baked.end(), 0);
        // Twelve pans worked through the whole day, and the guests served from the shelf: each
        // served one lengthens the day (the picked skills may lengthen it more).
        EXPECT_GT(made, 60);
        EXPECT_GT(d->guestsServed, 0);
        // An inequality, because a visitor may be neither served nor failed when the day closes.
        EXPECT_LE(d->guestsServed + d->guestsFailed, d->guestsVisited);
        EXPECT_EQ(d->pastriesSold + d->shelfLeft, made) << "every pastry made was sold or is on the shelf";
        // Another way of saying that the level is at least 1.
        EXPECT_EQ(d->level, std::max(1, d->level));
    }
    EXPECT_GT(GoodShare(careful), 0.8) << careful.ToJsonLine();
    // Slots 3 and 4 are the burnt ones; slot 1, checked for the hasty player below, is the
    // underdone one.
    EXPECT_LT(careful.baked[3] + careful.baked[4], 5) << "the careful player lets few pastries burn";
    EXPECT_GT(hasty.baked[1], hasty.baked[2]) << "the hasty player takes most off at 조금 덜 익은";
    EXPECT_LT(GoodShare(hasty), GoodShare(careful));
}

// The fire: the careful player keeps its heat band with a press every several seconds, and a day
// on which the fire is never pressed bakes slowly at the heat floor and pays clearly less.
TEST(SimulatorTest, TheFireIsPressedAtACalmPaceAndAForgottenFirePaysClearlyLess) {
    const DayRecord careful = PlayOneDay(Spec("careful", 5));
    GameSpec forgetful = Spec("careful", 5);
    forgetful.policy.heatLow = 0;
    forgetful.policy.heatHigh = 0;
    const DayRecord forgotten = PlayOneDay(forgetful);
    EXPECT_GT(careful.firePresses, 0);
    EXPECT_GE(careful.FirePressesPerMinute(), 2) << careful.ToJsonLine();
    EXPECT_LE(careful.FirePressesPerMinute(), 8) << careful.ToJsonLine();
    EXPECT_EQ(forgotten.firePresses, 0);
    EXPECT_LT(forgotten.ExpectedPayout() * 10, careful.ExpectedPayout() * 7) << forgotten.ToJsonLine();
}

TEST(SimulatorTest, ASeedReplaysTheSameDayAndAnotherSeedPlaysAnother) {
    // Whole JSON lines are compared, so a difference in any recorded field breaks the replay.
    const std::string first = PlayOneDay(Spec("careful", 11)).ToJsonLine();
    EXPECT_EQ(PlayOneDay(Spec("careful", 11)).ToJsonLine(), first);
    EXPECT_NE(PlayOneDay(Spec("careful", 12)).ToJsonLine(), first);
}

TEST(SimulatorTest, EveningsBuyUpgradesByThePolicysRuleAndTheNextDayOpensWithThem) {
    for (const char* policy : {"careful", "hasty"}) {
        SCOPED_TRACE(policy);
        const Policy rule = *Policy::Named(policy);
        SimGame game(Spec(policy, 4));
        ASSERT_TRUE(game.Start()) << game.error();
        const DataManager& data = Managers::Data();
        // The next random upgrade costs the first price plus one step for each level already
        // bought. With a first price of 100 and a step of 10, say, three levels make the next one
        // cost 130.
        const float first = data.TitleValue(Label_TitleData::RepairUpgradePriceDefault);
        const float step = data.TitleValue(Label_TitleData::RepairUpgradePriceUpper);
        int levels = 0;
        for (int d = 1; d <= 2; ++d) {
            DayRecord day;
            // SettleDay works on the record that PlayDay filled, and the && keeps it from running
            // after a failed day.
            ASSERT_TRUE(game.PlayDay(day) && game.SettleDay(day)) << game.error();
            SCOPED_TRACE(day.ToJsonLine());
            EXPECT_GT(day.repairBought, 0) << "a day's takings buy at least the first upgrades";
            // `repairBought` counts a single evening, so it is added up over both days to match
            // the levels in the record and to price the next one.
            levels += day.repairBought;
            EXPECT_EQ(LevelsOf(day), levels) << "the record holds every level bought";
            // The player stopped where the rule says: the next random level would leave less gold
            // than the reserve.
            const auto next = static_cast<int64_t>(first + step * static_cast<float>(levels));
            // Shows that the player did not stop too early: with a reserve of 50 and a next price
            // of 130, it may keep at most 179 gold. The check after it shows that it never spent
            // more than it had.
            EXPECT_LT(day.goldAfter - next, rule.repairReserve);
            EXPECT_GE(day.goldAfter, 0);
        }

        // The next day opens with the levels bought in the evenings.
        DayRecord third;
        // The third day is opened but not played, so the stats read below are those the day starts
        // with.
        ASSERT_TRUE(game.OpenDay(third)) << game.error();
        const GameData* record = Managers::Game().GameData();
        ASSERT_TRUE(record);
        auto level = [&](int index) {
            // A skill that was never bought has no entry in the dictionary and counts as level 0.
            auto found = record->repairSkillDict.find(index);
            return found == record->repairSkillDict.end() ? 0.f : static_cast<float>(found->second);
        };
        auto power = [&](int index) {
            return data.Title_SkillData().at(static_cast<Title_SkillLabel>(index)).power;
        };
        const GameManager& g = Managers::Game();
        // Pairs a repair skill with the stat it changes and the base value it starts from. `sign`
        // is -1 where an upgrade lowers the stat, as with the delay between guests.
        const struct {
            int skill;
            float stat;
            InGame_BaseLabel base;
            float sign;
        } stats[] = {
            {0, g.guestPatientMax, InGame_BaseLabel::GuestPatientBonus, 1},
            {6, g.successTime, InGame_BaseLabel::OrderSuccess, 1},
            {7, g.guestVisitDelay, InGame_BaseLabel::GuestVisitDelay, -1},
            {8, g.failedTime, InGame_BaseLabel::OrderFailed, -1},
            {14, g.burnPriceBonus(), InGame_BaseLabel::BurnPriceBonus, 1},
        };
        for (const auto& s : stats) {
            SCOPED_TRACE(s.skill);
            // For example a base of 10, a power of 0.5, level 2 and sign -1 give 9. The skill
            // number in the trace tells which row failed.
            EXPECT_NEAR(s.stat, g.GetBaseStat(s.base) + s.sign * power(s.skill) * level(s.skill), 1e-4);
        }
    }
}

// The gem path of the careful player's evening: with a targeted upgrade its starting gems pay for,
// it touches the box of the first skill on its list and buys it with gems until they run out.
TEST(SimulatorTest, TheCarefulPlayerSpendsItsGemsOnTheFirstSkillOfItsList) {
    namespace fs = std::filesystem;
    const fs::path shipped = fs::path(BUNGEO_SOURCE_DIR) / "assets/TitleData";
    // The process id in the name keeps test processes running at the same time from writing into
    // each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("bungeo-sim-gems-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::copy_file(shipped / "Currencies.json", dir / "Currencies.json", fs::copy_options::overwrite_existing);
    std::ifstream in(shipped / "TitleData.json");
    nlohmann::json map = nlohmann::json::parse(in);
    // The value under "TitleData" is itself JSON held in a string, so it is parsed a second time
    // here and has to be dumped back into a string after the edit.
    nlohmann::json constants = nlohmann::json::parse(map.at("TitleData").get<std::string>());
    constexpr int kTargetPrice = 113;  // RepairTargetUpgradePrice
    for (nlohmann::json& row : constants) {
        if (row.at("index") == kTargetPrice) {
            // A price of 5 is low enough for the starting gems, which is checked once the game has
            // started.
            row["data"] = 5;
        }
    }
    map["TitleData"] = constants.dump();
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // game reads it.
    std::ofstream(dir / "TitleData.json") << map.dump();

    GameSpec spec = Spec("careful", 2);
    spec.titleDataDir = dir;
    {
        // The inner block destroys the game before its title data directory is removed.
        SimGame game(spec);
        ASSERT_TRUE(game.Start()) << game.error();
        const int gems = Managers::Game().burnGem();
        ASSERT_GE(gems, 5);
        DayRecord day;
        ASSERT_TRUE(game.PlayDay(day) && game.SettleDay(day)) << game.error();
        const int first = Policy::Named("careful")->repairTargets.front();
        // Twelve gems at 5 each, for example, must give at least 12 / 5 = 2 levels. It is a lower
        // bound because upgrades bought with gold are recorded in the same place.
        EXPECT_GE(day.repairLevels[first], gems / 5) << day.ToJsonLine();
        EXPECT_LT(Managers::Game().burnGem(), 5) << "the gems were spent while they paid for a level";
    }
    fs::remove_all(dir);
}

TEST(SimulatorTest, UnusableTitleDataIsRefusedWithItsReason) {
    GameSpec spec = Spec("careful", 1);
    spec.titleDataDir = "/nonexistent/title-data";
    SimGame game(spec);
    EXPECT_FALSE(game.Start());
    // The message must name the directory, so that whoever runs the simulator can see which path
    // was wrong.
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
    // 27 presses of the fire over 3 minutes of open time.
    d.openTime = 180;
    d.firePresses = 27;
    EXPECT_DOUBLE_EQ(d.FirePressesPerMinute(), 9);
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

// The path starts from the asset directory and steps out to the simulator's program, so that
// program must be built before these tests run.
const std::string kSim = std::string(BUNGEO_ASSET_DIR) + "/../app/sim/bungeo-sim";

/// Runs bungeo-sim with `args` and answers its JSON lines (its exit status in `status`).
std::vector<std::string> RunSim(const std::string& args, int& status) {
    // Standard error is thrown away, so only what the program prints to standard output can become
    // a line.
    const std::string command = kSim + " --quiet " + args + " 2>/dev/null";
    std::vector<std::string> lines;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        status = -1;
        return lines;
    }
    std::string line;
    char chunk[4096];
    // fgets returns at most 4,095 characters, so a longer line arrives in pieces; they gather in
    // `line` until one ends in a newline.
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
        // Three days for each of two seeds.
        ASSERT_EQ(one.size(), 6u) << "exit status " << status;
        std::map<uint32_t, int> bought;  // levels bought so far, by seed
        for (const std::string& line : one) {
            // The payout is recomputed from the other fields of the parsed line, so this checks
            // the game's receipt against the rule in DayRecord.
            auto day = DayRecord::FromJsonLine(line);
            ASSERT_TRUE(day) << line;
            EXPECT_EQ(day->payout, day->ExpectedPayout()) << line;
            EXPECT_EQ(day->goldClearance, day->shelfGood * day->cleanerPrice);
            EXPECT_GE(day->goldAfter, 0);
            // The repair levels grow by what each evening bought.
            bought[day->seed] += day->repairBought;
            EXPECT_EQ(LevelsOf(*day), bought[day->seed]) << line;
        }
        for (const auto& [seed, levels] : bought) {
            EXPECT_GT(levels, 0) << "seed " << seed << " never bought an upgrade";
        }
        const std::vector<std::string> two = RunSim(args + " --jobs 2", status);
        // The lines must match in order as well as content, so a parallel run may not print days
        // as they happen to finish.
        EXPECT_EQ(two, one) << "the numbers of a seed depend on --jobs";
    }
}

TEST(SimulatorTest, ALevelUpIsPickedThroughThePopupByThePolicysRule) {
    for (const char* policy : {"careful", "hasty"}) {
        SCOPED_TRACE(policy);
        SimGame game(Spec(policy, 5));
        ASSERT_TRUE(game.Start()) << game.error();
        DayRecord day;
        // The day is opened and closed by separate calls, so that the experience can be set in
        // between.
        ASSERT_TRUE(game.OpenDay(day)) << game.error();
        // Enough experience for a level at once: the bar fills and the selection opens.
        Managers::Game().SaveData()->SetCartExp(1000);
        Managers::Cart().isExpUpper = true;
        ASSERT_TRUE(game.CloseDay(day)) << game.error();
        EXPECT_GE(day.level, 2);
        // Levels start at 1, so a day that ends at level 3 must have had two picks.
        EXPECT_EQ(day.skillsPicked, day.level - 1) << "every level-up was picked and the day went on";
    }
}
