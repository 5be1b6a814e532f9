// Start of a business day and the stored records: GameManager.Init with all 45 cart skills at
// level 3 re-applied, and a save-and-load of both records.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "benchmarks/support/Recorder.h"
#include "benchmarks/support/ShippedTitleData.h"
#include "benchmarks/support/Summary.h"
#include "engine/log/Log.h"
#include "game/data/DataManager.h"
#include "game/state/GameCalls.h"
#include "game/state/GameManager.h"
#include "game/state/ISkillHandler.h"

namespace {

// A lasting paired skill at its all-levels rebuild: a benefit and a drawback of L × P and L × M,
// each a logged stat change, which is what every real handler's AllActivate amounts to.
class PairedSkill : public ISkillHandler {
public:
    explicit PairedSkill(GameManager& game) : game(game) {}
    void AllActivate() override {
        const float level = 3;
        game.AddBurnExcellent(level * data.plusPower);
        game.AddGuestPatientMax(-(level * data.minusPower));
    }
    void Activate() override {}

private:
    GameManager& game;
};

/// The managers a day's start reaches: every chosen cart skill gets a paired handler; nothing else
/// is asked of them here.
class PairedServices : public DayServices {
public:
    explicit PairedServices(GameManager& game) : game(game) {}
    void GuestWaitOrVisit() override {}
    int ActiveGuestCount() const override { return 0; }
    void PlayAd(Define::ADType) override {}
    std::unique_ptr<ISkillHandler> SkillHandler(int) const override {
        return std::make_unique<PairedSkill>(game);
    }
    int OfferableSkillCount() const override { return 1; }
    void PlayGoldUpper() override {}
    void SetBackendScene(Define::Scene) override {}
    void AbandonDay(const std::string&) override {}
    std::vector<int> GrillState() const override { return {}; }
    void RestoreGrill(const std::vector<int>&) override {}
    void CheckInternetSave() override {}

private:
    GameManager& game;
};

struct Day {
    DataManager data;
    GameCalls calls;
    GameManager game{calls};
    PairedServices services{game};

    Day() {
        if (!data.OnSetData(bench::ShippedTitleData())) {
            std::fprintf(stderr, "title data: the shipped file does not check\n");
            std::exit(1);
        }
        game.SetDataManager(&data);
        game.SetGameData(std::make_unique<GameData>(true, data));
        for (auto& [label, level] : game.GameData()->repairSkillDict) {
            level = 2;
        }
        game.InitSaveData();
        for (auto& [label, level] : game.SaveData()->selectSkillDict) {
            level = 3;
        }
        calls.services.Bind(services);
    }
};

void BM_GameInitAllSkills(benchmark::State& state) {
    Day day;
    for (auto _ : state) {
        day.game.SaveData()->selectCount = 0;
        bool ok = day.game.Init();
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_GameInitAllSkills)->Unit(benchmark::kMicrosecond);

void BM_RecordsRoundTrip(benchmark::State& state) {
    Day day;
    std::string error;
    for (auto _ : state) {
        std::string save = day.game.SaveData()->ToJson();
        std::string daily = day.game.GameData()->ToJson();
        auto saveBack = SaveData::FromJson(save, error);
        auto dailyBack = GameData::FromJson(daily, error);
        benchmark::DoNotOptimize(saveBack);
        benchmark::DoNotOptimize(dailyBack);
    }
}
BENCHMARK(BM_RecordsRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    engine::log::SetConsoleEnabled(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    bench::Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();
    recorder.Summarise("BM_GameInitAllSkills", "game_init_all_skills_us", "us");
    recorder.Summarise("BM_RecordsRoundTrip", "records_roundtrip_us", "us");
    return 0;
}
