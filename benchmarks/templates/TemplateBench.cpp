// Templates and pools: how long making a 50-object view from its template takes, and one pop and
// push of a pooled copy.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "benchmarks/support/Recorder.h"
#include "benchmarks/support/Summary.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/files/Paths.h"
#include "engine/log/Log.h"
#include "engine/platform/Boot.h"
#include "engine/resource/Resources.h"
#include "engine/resource/Template.h"
#include "game/root/GameComponents.h"
#include "game/root/GameIdentity.h"
#include "game/state/PoolManager.h"
#include "game/state/Poolable.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

/// A popup-like tree: a root, 7 panels, 6 children each (50 objects), with images, texts and
/// buttons, as the game's larger views have.
nlohmann::json FiftyObjects(bool pooled) {
    using nlohmann::json;
    json root = {{"rect", {{"stretch", true}}}, {"components", json::array({{{"type", "Image"}}})}};
    if (pooled) {
        root["components"].push_back({{"type", "Poolable"}});
    }
    json panels = json::array();
    for (int p = 0; p < 7; ++p) {
        json children = json::array();
        for (int c = 0; c < 6; ++c) {
            // Positions step by 120 for items 110 wide, leaving a gap of 10: the last child (c =
            // 5) sits at 600.
            json leaf = {{"name", "Item_" + std::to_string(p) + "_" + std::to_string(c)},
                         {"rect", {{"anchoredPosition", {c * 120, 0}}, {"sizeDelta", {110, 110}}}}};
            // Even children (0, 2, 4) become image buttons and odd ones texts, so the 7 panels
            // hold 21 of each.
            if (c % 2 == 0) {
                leaf["components"] = json::array({{{"type", "Image"}}, {{"type", "Button"}}});
            } else {
                leaf["components"] =
                    json::array({{{"type", "Text"}, {"text", "붕어빵 1,000"}, {"fontSize", 36}}});
            }
            children.push_back(leaf);
        }
        panels.push_back({{"name", "Panel_" + std::to_string(p)},
                          {"rect", {{"anchoredPosition", {0, p * 130}}, {"sizeDelta", {900, 120}}}},
                          {"components", json::array({{{"type", "Image"}}})},
                          {"children", children}});
    }
    root["children"] = panels;
    return root;
}

// Writes both templates into a fresh temporary folder, then boots the engine with that folder as
// its asset root. The component types are registered before any benchmark loads a template.
struct Assets {
    fs::path dir;
    Assets() {
        std::string pattern = (fs::temp_directory_path() / "bungeo-bench-XXXXXX").string();
        // mkdtemp overwrites the X's in place, so it needs a writable buffer with its own
        // terminating zero.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        dir = ::mkdtemp(name.data());
        fs::create_directories(dir / "Prefabs/Bench");
        // Each stream is a temporary that closes at the end of its statement, so both files are
        // fully written before the engine boots.
        std::ofstream(dir / "Prefabs/Bench/Popup_Fifty.json") << FiftyObjects(false).dump();
        std::ofstream(dir / "Prefabs/Bench/Pooled.json") << FiftyObjects(true).dump();
        BootOptions boot;
        boot.identity = GameIdentity();
        boot.assetRoot = dir;
        boot.initDataDir = false;
        boot.console = false;
        Boot(boot);
        RegisterGameComponents();
    }
    ~Assets() {
        World::Get().Reset();
        Resources::ClearCache();
        // The error_code overload reports a failed removal through `ec` instead of throwing out of
        // the destructor.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// Built by whichever benchmark asks first and kept until the program exits, so later benchmarks
// and repeated runs share one boot and one folder.
Assets& assets() {
    static Assets a;
    return a;
}

// Times Instantiate alone. Each copy is destroyed with the clock paused; otherwise copies would
// pile up under the parent and the figure would include their destruction.
void BM_TemplateInstantiate50(benchmark::State& state) {
    assets();
    const Template* t = Resources::LoadTemplate("Prefabs/Bench/Popup_Fifty");
    // The result is reported as the cost of 50 objects (1 root + 7 panels + 42 items), so a
    // template of another size is refused.
    if (!t || t->objectCount() != 50) {
        state.SkipWithError("the benchmark template did not load");
        return;
    }
    GameObject* parent = GameObject::Create("Parent");
    {
        // A template that builds with errors would measure the error path, not the normal one.
        log::Capture capture;
        GameObject::DestroyImmediate(t->Instantiate(parent->transform()));
        if (!capture.entries().empty()) {
            state.SkipWithError(capture.Text().c_str());
            return;
        }
    }
    for (auto _ : state) {
        GameObject* copy = t->Instantiate(parent->transform());
        benchmark::DoNotOptimize(copy);
        state.PauseTiming();
        GameObject::DestroyImmediate(copy);
        state.ResumeTiming();
    }
    // The library may call this function several times while it settles on an iteration count, and
    // each call creates its own parent.
    World::Get().Reset();
}
BENCHMARK(BM_TemplateInstantiate50)->Unit(benchmark::kMicrosecond);

// Times a pop and push pair. Each iteration returns the copy it took, so the next one starts with
// that copy back in the pool. Nothing needs pausing, which matters because pausing the clock has a
// cost of its own that would show at nanosecond scale.
void BM_PoolPopPush(benchmark::State& state) {
    assets();
    const Template* t = Resources::LoadTemplate("Prefabs/Bench/Pooled");
    if (!t) {
        state.SkipWithError("the benchmark template did not load");
        return;
    }
    PoolManager pools;
    pools.Init();
    GameObject* parent = GameObject::Create("Shelf");
    pools.Push(pools.Pop(t, parent->transform()));  // builds the pool
    for (auto _ : state) {
        Poolable* p = pools.Pop(t, parent->transform());
        benchmark::DoNotOptimize(p);
        pools.Push(p);
    }
    World::Get().Reset();
}
BENCHMARK(BM_PoolPopPush)->Unit(benchmark::kNanosecond);

}  // namespace

int main(int argc, char** argv) {
    log::SetConsoleEnabled(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    bench::Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();
    // Must follow the run, since the recorder fills its times as runs are reported. Those times
    // are in each benchmark's own unit, so the unit given here has to match the one set at its
    // registration.
    recorder.Summarise("BM_TemplateInstantiate50", "template_instantiate_50_us", "us");
    recorder.Summarise("BM_PoolPopPush", "pool_pop_push_ns", "ns");
    return 0;
}
