// The service's ceiling of a day's payout against the simulator's honest days: thirty days of each
// scripted player over five seeds, every payout under the ceiling of its day, and how close the
// best of them comes.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "app/sim/SimGame.h"
#include "game/cooking/PenManager.h"
#include "game/state/Managers.h"
#include "service/api/DayCeiling.h"
#include "service/api/TitleDataSet.h"

namespace {

service::TitleDataMap ShippedTitleData() {
    service::TitleDataSet set;
    auto problems = service::TitleDataSet::Load(
        std::filesystem::path(BUNGEO_SOURCE_DIR) / "assets" / "TitleData", 2'147'483'647, set);
    EXPECT_TRUE(problems.empty()) << problems.front();
    return set.values;
}

// The ceiling counts one take-off a pan per flip; the grill's flip must not be quicker than that.
TEST(DayCeilingSimTest, TheGrillsFlipTakesAtLeastWhatTheCeilingCounts) {
    GameSpec spec;
    spec.policy = *Policy::Named("careful");
    SimGame game(spec);
    DayRecord day;
    ASSERT_TRUE(game.Start() && game.OpenDay(day)) << game.error();
    EXPECT_GE(2 * Managers::Pen().turnTime, service::kCeilingFlipSeconds - 1e-6);
    EXPECT_EQ(static_cast<int64_t>(Managers::Pen().pens.size()), service::kCeilingPans);
}

/// Thirty days of five seeds of `policy` from the bungeo-sim executable (the games run in child
/// processes, which a test process that has run a game in-process cannot fork safely).
std::vector<DayRecord> ThirtyDays(const char* policy) {
    const std::string sim = std::string(BUNGEO_ASSET_DIR) + "/../app/sim/bungeo-sim";
    const std::filesystem::path out =
        std::filesystem::temp_directory_path() /
        ("bungeo-ceiling-" + std::to_string(::getpid()) + "-" + policy + ".jsonl");
    const std::string command = sim + " --quiet --days 30 --seed 1 --seeds 5 --jobs 4 --policy " + policy +
                                " --out " + out.string() + " 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<DayRecord> days;
    std::ifstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        auto day = DayRecord::FromJsonLine(line);
        EXPECT_TRUE(day) << line;
        if (day) {
            days.push_back(*day);
        }
    }
    std::filesystem::remove(out);
    std::sort(days.begin(), days.end(), [](const DayRecord& a, const DayRecord& b) {
        return std::tie(a.seed, a.day) < std::tie(b.seed, b.day);
    });
    return days;
}

TEST(DayCeilingSimTest, NoHonestDayOfThirtyIsAboveItsCeiling) {
    const service::DayCeilingRules rules = service::DayCeilingRules::Read(ShippedTitleData());
    ASSERT_TRUE(rules.problems.empty()) << rules.problems.front();
    for (const char* policy : {"careful", "hasty"}) {
        SCOPED_TRACE(policy);
        const std::vector<DayRecord> days = ThirtyDays(policy);
        ASSERT_EQ(days.size(), 150u);

        // A day opens with the levels the evening before it left (none on the first day).
        std::map<uint32_t, service::RepairLevels> levels;
        double closest = 0;
        int64_t bestPayout = 0;
        for (const DayRecord& d : days) {
            SCOPED_TRACE(d.ToJsonLine());
            service::RepairLevels inForce = d.day == 1 ? service::RepairLevels{} : levels[d.seed];
            // The day's length on the game clock: its whole open time.
            auto ceiling = service::DayCeiling(rules, inForce, d.boost, d.openTime);
            ASSERT_TRUE(ceiling.ok) << ceiling.error.Report();
            EXPECT_LE(d.payout, ceiling.value);
            closest = std::max(closest, static_cast<double>(d.payout) / static_cast<double>(ceiling.value));
            bestPayout = std::max(bestPayout, d.payout);
            service::RepairLevels after;
            for (const auto& [skill, level] : d.repairLevels) {
                after[skill] = level;
            }
            levels[d.seed] = after;
        }
        std::printf("%s: best payout %lld, closest to its ceiling %.4f of it\n", policy,
                    static_cast<long long>(bestPayout), closest);
        // A bound that never bites is no check at all: the honest days must stay well below it,
        // and the bound within a hundred times of the best of them (the grill-only bound before
        // it was 160 times).
        EXPECT_GT(closest, 0.01);
        EXPECT_LT(closest, 0.5);
    }
}

}  // namespace
