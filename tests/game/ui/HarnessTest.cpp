/*
 * Checks the test harness itself, along with the runner that keeps routines going across scene
 * changes. The harness drives an engine with global state, so the cases look at what a step does
 * to time and input, and at whether a new harness starts without traces of the one before. Where
 * two harnesses are compared, the first sits in its own block so that it is destroyed before the
 * second is built.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/time/Time.h"
#include "game/state/RoutineRunner.h"
#include "tests/support/Harness.h"

using namespace engine;

namespace {

// Counts before it waits, so the count is already 1 when the starting call returns. It has no end
// of its own and writes through the pointer until it is stopped.
Routine CountFrames(int* frames) {
    for (;;) {
        ++*frames;
        co_await NextFrame();
    }
}

Routine After(float seconds, bool* done) {
    co_await WaitForSeconds(seconds);
    *done = true;
}

}  // namespace

TEST(HarnessTest, StepsFixedFramesAndWholeSeconds) {
    test::Harness h;
    h.Step(3);
    EXPECT_EQ(Time::frameCount(), 3);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 1.f / 60);
    h.StepSeconds(1);
    // One second is 60 steps of 1/60 s, on top of the 3 already taken.
    EXPECT_EQ(Time::frameCount(), 63);
    EXPECT_NEAR(Time::unscaledTime(), 63.0 / 60, 1e-6);
}

TEST(HarnessTest, EachHarnessStartsFromAFreshEngine) {
    std::filesystem::path firstDir;
    {
        test::Harness h;
        firstDir = h.dataDir();
        // The lines from here on each leave something behind in a different part of the engine: an
        // object that survives scene loads, a saved preference, a stopped clock and a held key.
        GameObject::DontDestroyOnLoad(GameObject::Create("Survivor"));
        PlayerPrefs::SetInt("FPS", 30);
        PlayerPrefs::Save();
        Time::SetTimeScale(0);
        Input::InjectKeyDown(Key::N);
        h.Step();
        EXPECT_TRUE(Input::GetKey(Key::N));
        EXPECT_TRUE(std::filesystem::exists(firstDir / "prefs.json"));
    }
    EXPECT_FALSE(std::filesystem::exists(firstDir));
    test::Harness h;
    EXPECT_EQ(World::Get().Find("Survivor"), nullptr);
    EXPECT_FALSE(PlayerPrefs::HasKey("FPS"));
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    // Injected keys show up once a frame has run, so a leftover press could only be seen after
    // this step.
    h.Step();
    EXPECT_FALSE(Input::GetKey(Key::N));
    EXPECT_NE(h.dataDir(), firstDir);
}

TEST(HarnessTest, RandomDrawsRepeatFromTheFixedSeed) {
    float first[3], second[3];
    {
        test::Harness h;
        for (float& v : first) {
            v = Random::value();
        }
    }
    test::Harness h;
    for (float& v : second) {
        v = Random::value();
    }
    EXPECT_EQ(std::vector<float>(first, first + 3), std::vector<float>(second, second + 3));
}

TEST(HarnessTest, KeysAreDownForOneFrame) {
    test::Harness h;
    struct Watcher : Behaviour {
        int downs = 0;
        void Update() override { downs += Input::GetKeyDown(Key::R) ? 1 : 0; }
    };
    auto* w = GameObject::Create("W")->AddComponent<Watcher>();
    h.PressKey(Key::R);
    h.Step(3);
    // The key-down state holds for the first of the three frames only; a state that lasted would
    // give 3.
    EXPECT_EQ(w->downs, 1);
}

TEST(HarnessTest, MissingSceneOrObjectIsReported) {
    test::Harness h;
    EXPECT_FALSE(h.LoadScene("NoSuchScene"));
    EXPECT_TRUE(h.log().Contains("Failed to load scene : NoSuchScene"));
    // Starts as true so that the false below must come from Tap. The macro absorbs the test
    // failure Tap raises and checks its text.
    bool tapped = true;
    EXPECT_NONFATAL_FAILURE(tapped = h.Tap("Nothing"), "no active object \"Nothing\"");
    EXPECT_FALSE(tapped);
}

TEST(RoutineRunnerTest, RoutinesOnThePersistentRunnerOutliveSceneChanges) {
    test::Harness h;
    GameObject* root = GameObject::Create("@Managers");
    GameObject::DontDestroyOnLoad(root);
    auto* runner = root->AddComponent<RoutineRunner>();
    int frames = 0;
    bool done = false;
    RoutineHandle counting = runner->Do(CountFrames(&frames));
    runner->Do(After(0.5f, &done));
    EXPECT_EQ(frames, 1);  // runs at once up to its first wait
    // Accepts any scene name without loading anything, which is enough to trigger the scene
    // change.
    World::Get().SetSceneLoader([](const std::string&) { return true; });
    World::Get().LoadScene("Next");
    h.StepSeconds(0.5f);
    EXPECT_TRUE(done);
    // One count at the start plus 30 frames in half a second.
    EXPECT_EQ(frames, 31);
    EXPECT_TRUE(counting.IsRunning());

    root->SetActive(false);  // the runner's routines stop with it
    EXPECT_FALSE(counting.IsRunning());
}
