// A busy grill on the real game screen: twelve pans worked through the real touch path and
// baking, 80 pastries on the shelf, six pastry flights and thirty decoration tweens always running, and
// five guests at the counter (their patience counting, their idle animations playing, one of them
// selected with its bubble and the outlines of its order on the shelf). Reports
// the logic cost of a frame, the heap allocations per frame once everything has reached its working size, and
// the whole frame with the software renderer at the reference size.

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

#include "benchmarks/support/CountingAllocator.h"
#include "benchmarks/support/GameBoot.h"
#include "benchmarks/support/ResidentMemory.h"
#include "benchmarks/support/ShippedTitleData.h"
#include "benchmarks/support/SoftwareWindow.h"
#include "benchmarks/support/Summary.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/platform/Boot.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Renderer.h"
#include "engine/resource/Resources.h"
#include "engine/resource/Sprite.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "game/backend/BackendManager.h"
#include "game/cooking/BurnController.h"
#include "game/cooking/BurnCreator.h"
#include "game/cooking/PenController.h"
#include "game/cooking/PenManager.h"
#include "game/cooking/ToppingController.h"
#include "game/data/DataManager.h"
#include "game/guests/GuestController.h"
#include "game/guests/GuestLayer.h"
#include "game/guests/GuestManager.h"
#include "game/present/ResourceManager.h"
#include "game/present/UIManager.h"
#include "game/root/GameComponents.h"
#include "game/state/GameData.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"
#include "game/state/SaveData.h"
#include "game/views/hud/BaseArea.h"
#include "game/views/hud/Scene_Game.h"

using namespace engine;
using BurnState = BurnManager::BurnState;

namespace {

constexpr float kStep = 1.f / 60;
constexpr int kShelf = 80;
constexpr int kFlights = 6;
constexpr int kDecorTweens = 30;
constexpr int kGuests = 5;
// Far from every open-time warning (they come at multiples of 25 s, at 30 s and in the last 5 s).
constexpr float kOpenTime = 100012.5f;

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

/// The game screen and an automated player who works the pans through touches.
class BusyGrill {
public:
    void Start() {
        World::Get().Reset();
        *this = BusyGrill();
        Random::InitState(7);
        std::map<std::string, std::string> titleData = bench::ShippedTitleData();
        titleData["HeatDefault"] = "1";
        // Guests who stay for the whole run and no new ones: the counter stays full.
        titleData["GuestPatientBonus"] = "1000000";
        titleData["GuestVisitDelay"] = "1000000";
        PlayerPrefs::SetInt("Tutorial", 1);
        Managers::Data().OnSetData(titleData);
        GameManager& game = Managers::Game();
        game.SetGameData(std::make_unique<GameData>(true, Managers::Data()));
        game.SetSaveData(std::make_unique<SaveData>(true, Managers::Data(), game));
        Managers::Backend().nowState = BackendManager::State::Game;
        // The game screen as the lobby opens it, scrolled to the grill.
        World::Get().LoadScene("Game");
        Engine::Frame(kStep);
        Scene_Game* screen = Managers::UI().GetSceneUI<Scene_Game>();
        if (!screen || Managers::Pen().pens.size() != 12 || !Managers::Burn().creator) {
            std::fprintf(stderr, "the game screen did not come up with its twelve pans\n");
            std::exit(1);
        }
        screen->SetScrollView(0);
        creator = Managers::Burn().creator;
        pens = Managers::Pen().pens;
        gasButton = screen->baseArea->GetButton(BaseArea::Buttons::Btn_Gas)->gameObject();
        game.SaveData()->openTime = kOpenTime;
        // Steam over the grill: thirty endless animations besides the flights' own.
        GameObject* area = screen->baseArea->gameObject();
        for (int i = 0; i < kDecorTweens; ++i) {
            auto* steam = Picture(area, "Sprites/Game/Grill:Steam", {96, 128},
                                  {-450.f + (i % 10) * 100, -700.f + (i / 10) * 480}, Image::Type::Simple);
            if (i % 2 == 0) {
                tween::Fade(steam, 0.2f, 1.2f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
            } else {
                tween::LocalMoveY(steam->transform(), 40, 1.5f).SetRelative().SetLoops(-1, LoopType::Yoyo);
            }
        }
        for (int i = 0; i < kShelf; ++i) {
            game.InputCreate(static_cast<BurnState>(1 + i % 6));
        }
        FillCounter(area);
    }

    /// A fifth slot beside the layout's four (the most the kind draw allows), a guest in every
    /// slot, and the first of them selected.
    static void FillCounter(GameObject* area) {
        GameObject* row = area->Find("Layers/GuestLayers");
        GameObject* slot = Managers::Resource().Instantiate("UI/SubItem/GuestSlot", row->transform());
        slot->SetSiblingIndex(row->childCount() - 2);
        slot->transform()->SetAnchoredPosition({0, 0});
        GuestManager& guests = Managers::Guest();
        guests.Init();
        for (int i = 0; i < kGuests; ++i) {
            guests.WaitOrVisit();
        }
        for (int i = 0; i < 40; ++i) {
            Engine::Frame(kStep);  // the fade-ins
        }
        guests.frontGuests.front()->ActiveTouch();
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
    int guestsWaiting() const {
        int n = 0;
        for (const GuestController* g : Managers::Guest().activeGuest) {
            n += g->GetState() == GuestController::State::IDLE ? 1 : 0;
        }
        return n;
    }

private:
    void Touch() {
        if (pressed >= 0) {
            Input::InjectTouchUp(pressed);
            pressed = -1;
        }
        if (Managers::Game().cartHeat() < 0.6f) {
            Press(*gasButton);  // the heat has cooled: the fire button, as a player would
            return;
        }
        for (size_t tries = 0; tries < pens.size(); ++tries) {
            const size_t i = next++ % pens.size();
            if (NeedsTouch(*pens[i])) {
                Press(*pens[i]->gameObject());
                return;
            }
        }
    }

    /// A finger down on `object` now and up in the next frame.
    void Press(const GameObject& object) {
        finger = 1 - finger;
        Input::InjectTouchDown(finger, CanvasCentre(object));
        pressed = finger;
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

public:
    static Vector2 CanvasCentre(const GameObject& object) {
        Vector2 corners[4];
        object.transform()->GetRootCorners(corners);
        return (corners[0] + corners[2]) / 2.f;
    }

private:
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

    BurnCreator* creator = nullptr;
    GameObject* gasButton = nullptr;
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
    state.counters["guests"] = Grill().guestsWaiting();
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

/// One guest stepping into a free slot: the order, the registration, the picture and the start of
/// its fade-in. The slot is emptied again between spawns, outside the timing.
std::vector<double> GuestSpawns(int count) {
    using Clock = std::chrono::steady_clock;
    GuestManager& guests = Managers::Guest();
    GuestController* slot = guests.frontGuests.back();
    std::vector<double> us;
    const int visitsBefore = Managers::Game().SaveData()->guestTotalVisitCount;
    for (int i = 0; i < count; ++i) {
        std::erase(guests.activeGuest, slot);
        StopAllRoutines(slot);
        slot->guestUI()->OnSpawnUI(false);
        const auto start = Clock::now();
        slot->Spawn(i % GuestManager::kGuestKinds);
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        Grill().Frame();
    }
    const int visits = Managers::Game().SaveData()->guestTotalVisitCount - visitsBefore;
    if (visits != count || slot->GetState() != GuestController::State::SPAWN) {
        std::fprintf(stderr, "guest spawn: %d of %d spawns came in\n", visits, count);
        std::exit(1);
    }
    return us;
}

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
    counting_allocator::Start();
    for (int i = 0; i < kCounted; ++i) {
        Grill().Frame();
    }
    const long allocations = counting_allocator::Stop();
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
    bench::Summary("rss_day_mb", bench::ResidentMiB(), "MB");

    // The UI hit test a finger going down or up pays: the topmost raycast target under each pan.
    std::vector<double> hits;
    for (int i = 0; i < 600; ++i) {
        const Vector2 at =
            BusyGrill::CanvasCentre(*Managers::Pen().pens[static_cast<size_t>(i) % 12]->gameObject());
        auto start = Clock::now();
        benchmark::DoNotOptimize(EventSystem::RaycastAt(at));
        hits.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    bench::Summary("ui_hit_test_us", Median(hits), "us");
    std::printf(
        "busy grill: at least %d of 12 pans baking, %d flights, %zu on the shelf, %d guests waiting\n",
        minBaking, Grill().flights(), Managers::Game().burnBag.size(), Grill().guestsWaiting());
    bench::Summary("guest_spawn_us", Median(GuestSpawns(201)), "us");
}

}  // namespace

int main(int argc, char** argv) {
    bench::BootGame("grill");

    bench::SoftwareWindow screen;
    if (!screen.ready()) {
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    Summarise();
    benchmark::Shutdown();
    World::Get().Reset();
    return 0;
}
