// A busy grill: twelve pans worked through the real touch path and baking, 80 pastries on the
// shelf, six pastry flights and thirty decoration tweens always running. Reports the logic cost of
// a frame, the heap allocations per frame once everything has reached its working size, and the
// whole frame with the software renderer at the reference size.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "benchmarks/grill/AllocationCounter.h"
#include "benchmarks/support/Summary.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/platform/Boot.h"
#include "engine/render/Renderer.h"
#include "engine/resource/Resources.h"
#include "engine/resource/Sprite.h"
#include "engine/resource/Template.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Outline.h"
#include "engine/ui/Text.h"
#include "game/cooking/BurnController.h"
#include "game/cooking/BurnCreator.h"
#include "game/cooking/HudLinks.h"
#include "game/cooking/PenController.h"
#include "game/cooking/ToppingController.h"
#include "game/core/GameData.h"
#include "game/core/GameManager.h"
#include "game/core/Managers.h"
#include "game/core/SaveData.h"
#include "game/data/DataManager.h"
#include "game/data/TitleDataChecker.h"
#include "game/ui/GameComponents.h"

using namespace engine;
using BurnState = BurnManager::BurnState;

namespace {

constexpr float kStep = 1.f / 60;
constexpr int kShelf = 80;
constexpr int kFlights = 6;
constexpr int kDecorTweens = 30;
// Far from every open-time warning (they come at multiples of 25 s, at 30 s and in the last 5 s).
constexpr float kOpenTime = 100012.5f;

SDL_Window* window = nullptr;

const Sprite* SpriteAt(const char* reference) {
    return Resources::LoadSprite(reference);
}

GameObject* Rect(GameObject* parent, const char* name, Vector2 size, Vector2 at) {
    GameObject* go = GameObject::Create(name, parent->transform());
    go->transform()->SetSizeDelta(size);
    go->transform()->SetAnchoredPosition(at);
    return go;
}

Image* Picture(GameObject* parent, const char* reference, Vector2 size, Vector2 at, Image::Type type) {
    auto* image = Rect(parent, "Img", size, at)->AddComponent<Image>();
    image->SetSprite(SpriteAt(reference));
    image->SetType(type);
    image->SetRaycastTarget(false);
    return image;
}

Text* Label(GameObject* parent, const char* text, Vector2 at) {
    auto* label = Rect(parent, "Text", {420, 70}, at)->AddComponent<Text>();
    label->SetFont("TitleBold");
    label->SetFontSize(44);
    label->SetAlignment(TextAnchor::MiddleCenter);
    label->SetColor(Color::FromBytes(0xFF, 0xF4, 0xDC));
    label->SetRaycastTarget(false);
    label->SetText(text);
    label->gameObject()->AddComponent<Outline>()->SetEffectColor(Color::FromBytes(0x4A, 0x35, 0x2C));
    return label;
}

/// The grill screen and an automated player who works the pans through touches.
class BusyGrill {
public:
    void Start() {
        World::Get().Reset();
        *this = BusyGrill();
        Random::InitState(7);
        std::map<std::string, std::string> titleData;
        std::string error;
        if (!ReadTitleDataFile(std::string(BUNGEO_SOURCE_DIR) + "/assets/TitleData/TitleData.json", titleData,
                               error)) {
            std::fprintf(stderr, "title data: %s\n", error.c_str());
            std::exit(1);
        }
        titleData["HeatDefault"] = "1";
        Managers::Data().OnSetData(titleData);
        GameManager& game = Managers::Game();
        game.SetGameData(std::make_unique<GameData>(true, Managers::Data()));
        game.SetSaveData(std::make_unique<SaveData>(true, Managers::Data(), game));
        Build();
        Managers::Game_Init();
        game.SaveData()->SetOpenTime(kOpenTime);
        for (int i = 0; i < kShelf; ++i) {
            game.InputCreate(static_cast<BurnState>(1 + i % 6));
        }
    }

    /// One frame of play: the player's touch, the frame, then the guests who buy what landed.
    void Frame() {
        Touch();
        Engine::Frame(kStep);
        KeepBusy();
    }

    int baking() const {
        int n = 0;
        for (PenController* pen : pens) {
            n += pen->burn->gameObject()->activeSelf() && pen->burn->State() != BurnState::DOUGH ? 1 : 0;
        }
        return n;
    }
    int flights() const { return creator->transform()->childCount(); }

private:
    void Build() {
        screen = GameObject::Create("Screen");
        screen->AddComponent<Canvas>();
        Picture(screen, "Sprites/Game/Grill:NightBackground", {1080, 1920}, {}, Image::Type::Tiled);
        Picture(screen, "Sprites/Game/Grill:Awning", {1080, 204}, {0, 858}, Image::Type::Tiled);
        Picture(screen, "Sprites/Game/Grill:GrillBody", {1040, 1440}, {0, -230}, Image::Type::Sliced);
        Picture(screen, "Sprites/Game/Grill:ShelfTray", {1060, 500}, {0, 560}, Image::Type::Sliced);
        Label(screen, "02:14", {-300, 880});
        Label(screen, "12,345", {300, 880});
        Label(screen, "Lv.7", {0, 880});
        auto* bar =
            Picture(screen, "Sprites/UI/UI_Kit:ProgressFill", {900, 44}, {0, 800}, Image::Type::Filled);
        bar->SetFillAmount(0.6f);

        GameObject* pansRoot = Rect(screen, "Pans", {1000, 1440}, {0, -230});
        const Template* panTemplate = Resources::LoadTemplate("Prefabs/UI/SubItem/Pan");
        for (int i = 0; i < 12; ++i) {
            GameObject* pan = panTemplate->Instantiate(pansRoot->transform());
            pan->transform()->SetAnchoredPosition({(i % 3 - 1) * 330.f, 540 - (i / 3) * 360.f});
            panObjects.push_back(pan);
        }
        for (int i = 0; i < 3; ++i) {
            auto* flame = Picture(screen, "Sprites/Game/Grill:Flame0", {120, 150}, {-330.f + i * 330, -930},
                                  Image::Type::Simple);
            flame->SetColor({1, 1, 1, 0.9f});
        }

        GameObject* outlines = Rect(screen, "OutlineShelf", {1060, 480}, {0, 560});
        GameObject* shelf = Rect(screen, "BurnShelf", {1060, 480}, {0, 560});
        auto* grid = shelf->AddComponent<GridLayoutGroup>();
        grid->SetCellSize({88, 60});
        grid->SetConstraint(GridLayoutGroup::Constraint::FixedColumnCount);
        grid->SetConstraintCount(12);
        // Steam over the pans: the screen's own endless animations.
        for (int i = 0; i < kDecorTweens; ++i) {
            auto* steam = Picture(screen, "Sprites/Game/Grill:Steam", {96, 128},
                                  {-450.f + (i % 10) * 100, -700.f + (i / 10) * 480}, Image::Type::Simple);
            if (i % 2 == 0) {
                tween::Fade(steam, 0.2f, 1.2f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
            } else {
                tween::LocalMoveY(steam->transform(), 40, 1.5f).SetRelative().SetLoops(-1, LoopType::Yoyo);
            }
        }
        GameObject* purpose = Rect(screen, "BurnPurpose", {10, 10}, {0, 560});
        purpose->SetTag("BurnPurpose");
        GameObject* source = Rect(screen, "BurnCreator", {10, 10}, {});
        source->SetTag("BurnCreator");
        creator = source->AddComponent<BurnCreator>();

        HudLinks::burnShelf = [shelf] { return shelf->transform(); };
        HudLinks::outlineShelf = [outlines] { return outlines->transform(); };
    }

    void Touch() {
        if (pressed >= 0) {
            Input::InjectTouchUp(pressed);
            pressed = -1;
        }
        if (pens.empty()) {
            pens = Managers::Pen().pens;
        }
        for (size_t tries = 0; tries < pens.size(); ++tries) {
            const size_t i = next++ % pens.size();
            if (NeedsTouch(*pens[i])) {
                finger = 1 - finger;
                Input::InjectTouchDown(finger, CanvasCentre(*pens[i]->gameObject()));
                pressed = finger;
                return;
            }
        }
    }

    static bool NeedsTouch(const PenController& pen) {
        if (pen.state != PenController::State::IDLE) {
            return false;
        }
        const BurnController& burn = *pen.burn;
        if (!burn.gameObject()->activeSelf() || burn.State() == BurnState::DOUGH) {
            return true;  // pour, topping or flip
        }
        return burn.State() >= BurnState::GOOD;  // take it off
    }

    static Vector2 CanvasCentre(const GameObject& object) {
        Vector2 corners[4];
        object.transform()->GetRootCorners(corners);
        return (corners[0] + corners[2]) / 2.f;
    }

    void KeepBusy() {
        GameManager& game = Managers::Game();
        const int extra = static_cast<int>(game.burnBag.size()) - kShelf;
        if (extra > 0) {
            game.OutputBag(extra);  // the guests buy as fast as the grill bakes
        }
        for (int n = flights(); n < kFlights; ++n) {
            creator->Create(static_cast<BurnState>(1 + Random::Range(0, 6)));
        }
        if (++frames % 600 == 0) {
            game.SaveData()->openTime = kOpenTime;  // quietly: SetOpenTime logs
        }
    }

    GameObject* screen = nullptr;
    BurnCreator* creator = nullptr;
    std::vector<GameObject*> panObjects;
    std::vector<PenController*> pens;
    size_t next = 0;
    int finger = 0;
    int pressed = -1;
    int frames = 0;
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

BusyGrill& Grill() {
    static BusyGrill grill;
    return grill;
}

void WarmUp() {
    Grill().Start();
    // Everything reaches its working size: pools, routine and tween slots, the shelf, and every
    // pan's two notices once (instant successes and doubles for the first seconds).
    GameManager& game = Managers::Game();
    const float success = game.burnSuccess;
    const float twice = game.burnDouble;
    game.burnSuccess = 50;
    game.burnDouble = 100;
    for (int i = 0; i < 900; ++i) {
        Grill().Frame();
    }
    game.burnSuccess = success;
    game.burnDouble = twice;
    for (int i = 0; i < 900; ++i) {
        Grill().Frame();
    }
}

void BM_BusyGrillLogicFrame(benchmark::State& state) {
    WarmUp();
    for (auto _ : state) {
        Grill().Frame();
    }
    state.counters["baking"] = Grill().baking();
    state.counters["flights"] = Grill().flights();
}
BENCHMARK(BM_BusyGrillLogicFrame)->Unit(benchmark::kMicrosecond);

void BM_BusyGrillRenderedFrame(benchmark::State& state) {
    WarmUp();
    for (auto _ : state) {
        Grill().Frame();
        Renderer::RenderFrame();
    }
}
BENCHMARK(BM_BusyGrillRenderedFrame)->Unit(benchmark::kMillisecond);

void Summarise() {
    using Clock = std::chrono::steady_clock;
    WarmUp();
    std::vector<double> logic;
    int minBaking = 12;
    for (int i = 0; i < 1200; ++i) {
        auto start = Clock::now();
        Grill().Frame();
        logic.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        minBaking = std::min(minBaking, Grill().baking());
    }
    bench::Summary("grill_logic_frame_us", Median(logic), "us");
    std::sort(logic.begin(), logic.end());
    double mean = 0;
    for (double us : logic) {
        mean += us / static_cast<double>(logic.size());
    }
    std::printf("logic frame: mean %.1f us, p90 %.1f us, p99 %.1f us, max %.1f us\n", mean,
                logic[logic.size() * 9 / 10], logic[logic.size() * 99 / 100], logic.back());

    constexpr int kCounted = 1200;
    allocation_counter::Start();
    for (int i = 0; i < kCounted; ++i) {
        Grill().Frame();
    }
    const long allocations = allocation_counter::Stop();
    bench::Summary("grill_frame_allocations", static_cast<double>(allocations) / kCounted, "allocations");

    Renderer::RenderFrame();
    std::vector<double> rendered;
    for (int i = 0; i < 300; ++i) {
        auto start = Clock::now();
        Grill().Frame();
        Renderer::RenderFrame();
        rendered.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    bench::Summary("grill_render_frame_ms", Median(rendered), "ms");
    std::printf("busy grill: at least %d of 12 pans baking, %d flights, %zu on the shelf\n", minBaking,
                Grill().flights(), Managers::Game().burnBag.size());
}

}  // namespace

int main(int argc, char** argv) {
    log::SetConsoleEnabled(false);
    BootOptions boot;
    boot.dataDir = std::filesystem::temp_directory_path() / "bungeo-bench-grill";
    boot.console = false;
    Boot(boot);
    log::SetConsoleEnabled(false);
    RegisterGameComponents();

    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return 1;
    }
    window = SDL_CreateWindow("bench", 0, 0, 1080, 1920, SDL_WINDOW_HIDDEN);
    RendererOptions options;
    options.software = true;
    options.drawEveryFrame = false;
    std::string error;
    if (!window || !Renderer::Init(window, options, error)) {
        std::fprintf(stderr, "renderer: %s %s\n", error.c_str(), SDL_GetError());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    Summarise();
    benchmark::Shutdown();
    HudLinks::Reset();
    World::Get().Reset();
    Renderer::Shutdown();
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
