// The cart skills on the real game screen: opening the level-up selection (the draw and the boxes
// it builds) and rebuilding a day's stats with every cart skill at its maximum level, as a resumed
// late day does at the start of the screen. Both report the median of their samples.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "benchmarks/support/GameBoot.h"
#include "benchmarks/support/ShippedTitleData.h"
#include "benchmarks/support/Summary.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "game/backend/BackendManager.h"
#include "game/data/DataManager.h"
#include "game/present/UIManager.h"
#include "game/skills/SkillManager.h"
#include "game/state/GameData.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"
#include "game/state/SaveData.h"
#include "game/views/hud/Scene_Game.h"
#include "game/views/popups/Popup_Select.h"

using namespace engine;
using Clock = std::chrono::steady_clock;

namespace {

constexpr float kStep = 1.f / 60;

std::map<std::string, std::vector<double>> samples;

/// The game screen of a new day, as the lobby opens it.
void OpenGameScreen() {
    World::Get().Reset();
    Random::InitState(7);
    std::map<std::string, std::string> titleData = bench::ShippedTitleData();
    titleData["OpenTimeMax"] = "100012.5";  // far from the open-time warnings
    Managers::Data().OnSetData(titleData);
    GameManager& game = Managers::Game();
    game.SetGameData(std::make_unique<GameData>(true, Managers::Data()));
    game.SetSaveData(std::make_unique<SaveData>(true, Managers::Data(), game));
    Managers::Backend().nowState = BackendManager::State::Game;
    World::Get().LoadScene("Game");
    Engine::Frame(kStep);
    if (!Managers::UI().GetSceneUI<Scene_Game>()) {
        std::fprintf(stderr, "the game screen did not come up\n");
        std::exit(1);
    }
}

void Record(benchmark::State& state, const char* name, Clock::time_point start) {
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    samples[name].push_back(seconds * 1e6);
}

// A level-up with four boxes: the selection is shown, draws four skills and builds its boxes. The
// popup is closed and the drawn skills go back between samples, outside the timing.
void BM_LevelUpDraw(benchmark::State& state) {
    OpenGameScreen();
    GameManager& game = Managers::Game();
    SaveData& day = *game.SaveData();
    day.pickCount = 1;
    day.refreshCount_AD = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        game.ChangeSequence(GameManager::GameSequence::Levelup);
        Record(state, "levelup_draw_us", start);
        if (!dynamic_cast<Popup_Select*>(Managers::UI().TopPopup())) {
            state.SkipWithError("the selection did not open");
            break;
        }
        Managers::UI().CloseAllPopupUI();
        Managers::Skill().RefreshSkillTable();
        day.SetSelectCount(0);
        game.ChangeSequence(GameManager::GameSequence::Open);
        Engine::Frame(kStep);
    }
}
BENCHMARK(BM_LevelUpDraw)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Every cart skill at its maximum level: the day's stats from base data, repair levels and all 45
// handlers' AllActivate.
void BM_RebuildAll(benchmark::State& state) {
    OpenGameScreen();
    GameManager& game = Managers::Game();
    SaveData& day = *game.SaveData();
    for (const auto& [label, skill] : Managers::Data().InGame_CartSkillData()) {
        day.selectSkillDict[skill.index] = skill.maxLevel;
    }
    day.SetSelectCount(0);
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        game.Init();
        Record(state, "skills_rebuild_all_us", start);
    }
}
BENCHMARK(BM_RebuildAll)->UseManualTime()->Unit(benchmark::kMicrosecond);

void Summarise() {
    for (auto& [name, values] : samples) {
        if (values.empty()) {
            continue;
        }
        std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2), values.end());
        bench::Summary(name, values[values.size() / 2], "us");
    }
}

}  // namespace

int main(int argc, char** argv) {
    bench::BootGame("skills");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    Summarise();
    benchmark::Shutdown();
    World::Get().Reset();
    return 0;
}
