/*
 * Plays the start-up without a person at the screen, by injecting a tap on the sign-in button and
 * stepping the engine in fixed frames. For scenes other than Loading, Screenshot arms the tap,
 * steps until the backend data are loaded, changes scene and then takes the picture. The tap is a
 * routine that waits across frames, so it does nothing until frames run, either here or in the
 * platform's own loop. The stepping loops are bounded, so a stalled start-up cannot hang the
 * process.
 */
#include "app/game/StartupDriver.h"

#include <chrono>
#include <iostream>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/net/Http.h"
#include "engine/render/Renderer.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/routine/Waits.h"
#include "game/backend/BackendManager.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"

namespace {

constexpr float kStep = 1.f / 60;
/// Frames the start-up road may take headless (answers arrive at the next frame there, so the road
/// needs a few dozen; the rest is room for a slow disk).
constexpr int kRoadFrameLimit = 3600;

// Corners 0 and 2 lie diagonally opposite, so their mean is the centre: (100, 200) and (300, 260)
// give (200, 230).
engine::Vector2 CentreOf(const engine::GameObject& object) {
    engine::Vector2 corners[4];
    object.transform()->GetRootCorners(corners);
    return (corners[0] + corners[2]) / 2.f;
}

engine::Routine TapWhenShown(const char* name) {
    engine::GameObject* button = nullptr;
    co_await engine::WaitUntil([&] {
        button = engine::World::Get().Find(name);
        return button != nullptr;
    });
    // One frame for the popup's layout to settle before the finger goes down on it.
    co_await engine::NextFrame();
    engine::Vector2 at = CentreOf(*button);
    engine::Input::InjectTouchDown(0, at);
    // Press and release fall in different frames, so one frame sees the finger down before it
    // lifts.
    co_await engine::NextFrame();
    engine::Input::InjectTouchUp(0, at);
}

void Step(int frames) {
    for (int i = 0; i < frames; ++i) {
        engine::Engine::Frame(kStep);
    }
}

// The managers do not exist until the game has created them, so their absence counts as not done
// yet.
bool StartupDone() {
    if (!Managers::Instance()) {
        return false;
    }
    const BackendManager& backend = Managers::Backend();
    return backend.isLoad_TitleData() && backend.isLoad_UserData() && backend.isLoad_VirtualCurrencieData() &&
           backend.nowState == BackendManager::State::Loading;
}

}  // namespace

void StartupDriver::SignInWhenAsked() {
    engine::StartRoutine(nullptr, TapWhenShown("Btn_SignIn"));
}

bool StartupDriver::Screenshot(Define::Scene scene, bool signIn, int frames, const std::string& path) {
    if (scene == Define::Scene::Loading) {
        if (signIn) {
            SignInWhenAsked();
        }
        // Zero frames means the default of 30, so 31 steps run; asking for 10 runs 11.
        Step(1 + (frames > 0 ? frames : 30));
    } else {
        // Armed whatever `signIn` says, because this road has to get past the sign-in popup.
        SignInWhenAsked();
        int used = 0;
        while (!StartupDone() && used < kRoadFrameLimit) {
            Step(1);
            ++used;
        }
        if (!StartupDone()) {
            std::cerr
                << "bungeo: the start-up did not finish (see the log in the data directory); no picture of "
                << Define::SceneName(scene) << "\n";
            return false;
        }
        GameManager& game = Managers::Game();
        if (scene != Define::Scene::Lobby) {
            game.InitSaveData();
        }
        game.ChangeScene(scene);
        used = 0;
        while ((engine::World::Get().activeSceneName() != Define::SceneName(scene) ||
                engine::World::Get().sceneLoadPending()) &&
               used < 600) {
            Step(1);
            ++used;
        }
        Step(frames > 0 ? frames : 60);
    }
    if (!engine::SaveScreenshot(path)) {
        std::cerr << "bungeo: cannot write the picture " << path << "\n";
        return false;
    }
    std::cout << "bungeo: wrote " << path << "\n";
    return true;
}

void StartupDriver::FinishPendingWork() {
    // The limit is five seconds of real time, on a clock that system time changes do not move,
    // however many frames fit into it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    auto outstanding = [] {
        size_t calls = Managers::Instance() ? Managers::Backend().pendingCalls() : 0;
        return engine::net::Http::pendingCount() + calls;
    };
    while (outstanding() > 0 && std::chrono::steady_clock::now() < until) {
        engine::Engine::Frame(kStep);
    }
}
