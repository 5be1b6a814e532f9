#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/input/Key.h"
#include "engine/log/Log.h"
#include "engine/platform/HeadlessClock.h"
#include "service/util/FrameClock.h"
#include "tests/support/TempDir.h"

namespace engine {
class GameObject;
class Template;
}  // namespace engine

namespace test {

/// The engine, headless, for one test, booted as the game (GameIdentity; forgotten again on
/// destruction): a fresh temporary data directory (preferences, log file),
/// a fixed frame step, a fixed random seed, every engine service installed and the game's component
/// types registered, and a capture of the log. Frames run only
/// when the test steps them. The in-process service's clock moves with the frames (it starts at the
/// system clock's present and gains each frame's step), so a day, a cooldown or a recharge the
/// service measures lasts what the test stepped. On destruction the world, the clock, routines, tweens,
/// input, pointer state and preferences go back to a fresh start.
///
///     test::Harness h;
///     h.LoadScene("Lobby");
///     h.Tap("Btn_GameStart");
///     h.StepSeconds(1.5f);
///     EXPECT_TRUE(h.log().Contains("..."));
class Harness {
public:
    struct Options {
        /// Seconds of one frame.
        float step = 1.f / 60;
        /// An asset root of the test's own; empty for the built assets.
        std::filesystem::path assetRoot;
        /// The seed of engine::Random, so every run draws the same chances.
        uint32_t seed = 12345;
    };

    Harness();
    explicit Harness(Options options);
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    // Time.
    /// Runs `frames` frames of the fixed step.
    void Step(int frames = 1);
    /// Runs whole frames until at least `seconds` of real (unscaled) time have passed.
    void StepSeconds(float seconds);
    float step() const { return clock_.step(); }
    /// The fixed-step frame loop the harness runs on.
    engine::HeadlessClock& clock() { return clock_; }
    /// The in-process service's clock, moved by every frame; a fixture that makes its own
    /// BackendSettings (or its own service) hands it on.
    const std::shared_ptr<service::FrameClock>& serviceClock() const { return serviceClock_; }

    // Content.
    /// Asks for the scene and runs the frame that builds it; false when it could not be loaded.
    bool LoadScene(const std::string& name);
    /// A copy of the template at "Prefabs/<path>" (a root of the scene, or under `parent`); none
    /// when the template cannot be loaded.
    engine::GameObject* Instantiate(std::string_view path, engine::GameObject* parent = nullptr);
    /// An active object by name or by a path from a root ("@UI_Root/Popup"), or none.
    engine::GameObject* Find(std::string_view nameOrPath) const;

    // Input, through the same path a player's touches take.
    /// The centre of the object's rectangle in canvas pixels (the space touches are given in).
    static engine::Vector2 CanvasCentre(const engine::GameObject& object);
    /// Presses and releases a finger on the centre of the named active object, one frame each.
    /// Fails the test (and answers false) when there is no such object.
    bool Tap(std::string_view nameOrPath, int fingerId = 0);
    /// Presses and releases at a canvas point.
    void TapAt(engine::Vector2 canvasPoint, int fingerId = 0);
    /// Presses and releases at a world point (world units: canvas pixels / 100).
    void TouchWorld(engine::Vector2 worldPoint, int fingerId = 0);
    /// Drags a finger from one canvas point to another over `frames` moves, then releases.
    void Drag(engine::Vector2 from, engine::Vector2 to, int frames = 5, int fingerId = 0);
    /// Key down for one frame, then up for one.
    void PressKey(engine::Key key);

    // Observation.
    engine::log::Capture& log() { return capture_; }
    const std::filesystem::path& dataDir() const { return dataDir_.path(); }

private:
    void Start();
    void ResetEngine();

    Options options_;
    TempDir dataDir_;
    engine::HeadlessClock clock_;
    std::shared_ptr<service::FrameClock> serviceClock_ = std::make_shared<service::FrameClock>();
    engine::log::Capture capture_;
};

/// A gtest fixture that is a Harness: `TEST_F(MyScreenTest, ...) { LoadScene("Lobby"); Tap(...); }`.
class GameTest : public ::testing::Test, public Harness {};

}  // namespace test
