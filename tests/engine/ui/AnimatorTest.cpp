/*
 * Checks how the animator turns clip time into sprites and transform values, how an integer
 * parameter selects a state, and how controller JSON is validated. The fixture parses one small
 * controller against six in-memory sprites and attaches it to an image, so a test can compare
 * sprite pointers directly. Some tests call Advance with exact times; others run engine frames to
 * cover the clock, enabling, and the requests made to the frame loop.
 */
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/core/FrameDemand.h"
#include "engine/resource/Sprite.h"
#include "engine/time/Time.h"
#include "engine/ui/Animator.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;

namespace {

/// Six sprites "Sprites/Test:0" … "Sprites/Test:5".
struct Sheet {
    Sprite sprites[6];
    Sheet() {
        for (int i = 0; i < 6; ++i) {
            sprites[i].index = i;
            sprites[i].name = "F" + std::to_string(i);
        }
    }
    SpriteResolver Resolver() {
        // The resolver returns pointers into this object's array, so the sheet must stay in place
        // and outlive every controller built with it. Another prefix or an index outside 0 to 5
        // gives null.
        return [this](std::string_view ref) -> const Sprite* {
            const std::string_view prefix = "Sprites/Test:";
            if (ref.substr(0, prefix.size()) != prefix) {
                return nullptr;
            }
            int i = std::stoi(std::string(ref.substr(prefix.size())));
            return i >= 0 && i < 6 ? &sprites[i] : nullptr;
        };
    }
};

// Dough lasts 2 / 4 = 0.5 s and Good 3 / 2 = 1.5 s. Bounce and Sway have no "when" condition, so
// the tests reach them through Play.
const char* kController = R"({
  "name": "Handle",
  "parameters": {"State": 0},
  "defaultState": "Dough",
  "states": [
    {"name": "Dough", "when": {"State": 0},
     "clip": {"frames": ["Sprites/Test:0", "Sprites/Test:1"], "fps": 4, "loop": true}},
    {"name": "Good", "when": {"State": 3},
     "clip": {"frames": ["Sprites/Test:2", "Sprites/Test:3", "Sprites/Test:4"], "fps": 2, "loop": false}},
    {"name": "Bounce",
     "clip": {"frames": ["Sprites/Test:5"], "loop": false, "keys": [{"time": 0, "scale": [1, 1]}, {"time": 1, "scale": [2, 3]}]}},
    {"name": "Sway",
     "clip": {"frames": ["Sprites/Test:5"], "loop": true, "keys": [{"time": 0, "rotation": 0}, {"time": 1, "rotation": 10}]}}
  ]
})";

class AnimatorTest : public uitest::UiTest {
protected:
    void SetUp() override {
        // The base set-up must run first, because the box below is placed under its canvas.
        UiTest::SetUp();
        controller = AnimatorController::FromJson(nlohmann::json::parse(kController), sheet.Resolver());
        object = Box("Figure", canvasObject->transform(), {0, 0}, {100, 100});
        image = object->GetComponent<Image>();
        animator = object->AddComponent<Animator>();
        animator->SetRuntimeAnimatorController(controller);
    }
    // Declared before the controller so that it is destroyed after it; the controller is built
    // from pointers to these sprites.
    Sheet sheet;
    std::shared_ptr<AnimatorController> controller;
    GameObject* object = nullptr;
    Image* image = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, PlaysFramesOnGameTimeAndTheIntegerPicksTheState) {
    EXPECT_EQ(image->sprite(), &sheet.sprites[0]) << "the first frame shows at once";
    // 0.3 s at 4 pictures a second is position 1.2, so picture 1. A further 0.3 s gives 2.4, which
    // wraps to picture 0, while the normalized time keeps counting past 1.
    animator->Advance(0.3f);
    EXPECT_EQ(image->sprite(), &sheet.sprites[1]);
    animator->Advance(0.3f);
    EXPECT_EQ(image->sprite(), &sheet.sprites[0]) << "looping";
    EXPECT_NEAR(animator->GetCurrentNormalizedTime(), 0.6f / 0.5f, 1e-5);

    // The new state takes effect inside the call: its first sprite shows and its time is 0 before
    // any Advance.
    animator->SetInteger("State", 3);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Good"));
    EXPECT_EQ(image->sprite(), &sheet.sprites[2]);
    EXPECT_FLOAT_EQ(animator->GetCurrentNormalizedTime(), 0);
    // 1.6 s at 2 pictures a second is position 3.2, beyond the three pictures, so the last one
    // stays.
    animator->Advance(1.6f);
    EXPECT_NEAR(animator->GetCurrentNormalizedTime(), 1.6f / 1.5f, 1e-5);
    EXPECT_EQ(image->sprite(), &sheet.sprites[4]) << "a clip that does not loop holds its last frame";

    animator->SetInteger("State", 3);
    EXPECT_GT(animator->GetCurrentNormalizedTime(), 1) << "the same value does not restart";
    animator->Play("Good", 0, 0);
    EXPECT_FLOAT_EQ(animator->GetCurrentNormalizedTime(), 0) << "Play restarts from the first frame";
    EXPECT_EQ(image->sprite(), &sheet.sprites[2]);

    animator->SetInteger("State", 5);  // no state for 5: the default
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Dough"));
}

TEST_F(AnimatorTest, UpdateFollowsTheScaledClock) {
    Frame(20);  // a third of a second: frame 1 of Dough
    EXPECT_EQ(image->sprite(), &sheet.sprites[1]);
    Time::SetTimeScale(0);
    float before = animator->GetCurrentNormalizedTime();
    Frame(30);
    EXPECT_FLOAT_EQ(animator->GetCurrentNormalizedTime(), before) << "frozen at time scale 0";
    // The time scale is still 0 here, so progress can only come from the unscaled clock.
    animator->SetUpdateMode(Animator::UpdateMode::UnscaledTime);
    Frame(30);
    EXPECT_GT(animator->GetCurrentNormalizedTime(), before);
    Time::SetTimeScale(1);

    animator->SetEnabled(false);
    float stopped = animator->GetCurrentNormalizedTime();
    Frame(10);
    EXPECT_FLOAT_EQ(animator->GetCurrentNormalizedTime(), stopped);
    animator->SetEnabled(true);
    EXPECT_FLOAT_EQ(animator->GetCurrentNormalizedTime(), 0) << "enabling starts over";
}

TEST_F(AnimatorTest, TransformKeysInterpolate) {
    animator->Play("Bounce");
    // Half way between the keys, x goes from 1 to 1.5 and y from 1 to 2, while z, which the keys
    // do not give, stays 1. Past the last key the clip holds that key's scale.
    animator->Advance(0.5f);
    EXPECT_EQ(object->transform()->localScale(), (Vector3{1.5f, 2, 1}));
    animator->Advance(5);
    EXPECT_EQ(object->transform()->localScale(), (Vector3{2, 3, 1}));
}

// After each frame the animator asks the frame loop for the frame that shows its next picture,
// and for nothing once nothing more changes.
TEST_F(AnimatorTest, AsksForTheFrameOfItsNextPictureOnly) {
    constexpr double kStep = 1.0 / 60;
    struct Case {
        const char* name;
        std::function<void()> setUp;
        bool continuous;
        double deadline;  // seconds after the frame's start; -1: none
        int rate = 0;
    };
    // Dough shows two pictures at 4 a second: the next one 0.25 s in.
    const Case cases[] = {
        {"a sprite loop", [] {}, false, 0.25 - kStep},
        {"at half speed, twice as far", [this] { animator->SetSpeed(0.5f); }, false,
         (0.25 - kStep / 2) / 0.5},
        {"game time at scale 0 is frozen", [] { Time::SetTimeScale(0); }, false, -1},
        {"unscaled time runs at scale 0",
         [this] {
             Time::SetTimeScale(0);
             animator->SetUpdateMode(Animator::UpdateMode::UnscaledTime);
         },
         false, 0.25 - kStep},
        {"a clip that does not loop, at its end",
         [this] {
             animator->SetInteger("State", 3);
             animator->Advance(5);
         },
         false, -1},
        {"transform keys move it every frame", [this] { animator->Play("Bounce"); }, true, -1},
        {"an endless keyed loop at the ambient rate", [this] { animator->Play("Sway"); }, false, -1,
         FrameDemand::kAmbientFrameRate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Time::SetTimeScale(1);
        animator->SetSpeed(1);
        animator->SetUpdateMode(Animator::UpdateMode::Normal);
        // Setting the controller again restarts the default state; otherwise the time played in
        // one case would shift the next deadline. The case's own changes come after these resets
        // so that they are not undone.
        animator->SetRuntimeAnimatorController(controller);
        c.setUp();
        FrameDemand::Begin();
        Engine::Frame(static_cast<float>(kStep));
        FrameDemand::Collect();
        EXPECT_EQ(FrameDemand::continuous(), c.continuous);
        EXPECT_NEAR(FrameDemand::deadline(), c.deadline, 1e-4);
        EXPECT_EQ(FrameDemand::rate(), c.rate);
    }
    Time::SetTimeScale(1);
}

TEST_F(AnimatorTest, WithoutAControllerNothingPlays) {
    animator->SetRuntimeAnimatorController(nullptr);
    // Clears the sprite the controller had already shown, so any write during the five frames
    // would be noticed.
    image->SetSprite(nullptr);
    Frame(5);
    EXPECT_EQ(image->sprite(), nullptr);
    EXPECT_EQ(animator->currentState(), -1);
    animator->SetInteger("State", 1);  // harmless
}

TEST(AnimatorControllerTest, BadControllersNameTheProblem) {
    Sheet sheet;
    struct Case {
        const char* json;
        const char* mentions;
    };
    // Each text breaks one rule, and the error has to contain the given word. Index 9, for
    // example, makes the resolver return null, and the message must repeat the whole reference.
    const Case cases[] = {
        {R"({"states": []})", "states"},
        {R"({"states": [{"name": "A"}]})", "needs a clip"},
        {R"({"states": [{"name": "A", "clip": {"frames": ["Sprites/Test:9"]}}]})", "Sprites/Test:9"},
        {R"({"states": [{"name": "A", "clip": {"frames": ["Sprites/Test:0"], "fps": 0}}]})", "fps"},
        {R"({"defaultState": "B", "states": [{"name": "A", "clip": {"frames": ["Sprites/Test:0"]}}]})", "B"},
        {R"({"states": [{"name": "A", "when": {"State": "x"}, "clip": {"frames": ["Sprites/Test:0"]}}]})",
         "State"},
    };
    for (const Case& c : cases) {
        try {
            AnimatorController::FromJson(nlohmann::json::parse(c.json), sheet.Resolver());
            ADD_FAILURE() << "accepted: " << c.json;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
        }
    }
}

}  // namespace
