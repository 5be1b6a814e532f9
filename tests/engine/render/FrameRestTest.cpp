// The window's frame loop at rest: with nothing to move it sleeps, and each kind of demand, an
// answer from another thread and a stop signal wake it (SDL's dummy driver, a hidden window).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <thread>

#include <unistd.h>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/FrameDemand.h"
#include "engine/core/FrameWake.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/AppIdentity.h"
#include "engine/platform/Platform.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/time/Time.h"

using namespace engine;

namespace {

// An ordinary Update, even an empty one, keeps the loop running frames instead of resting.
struct Polls : Behaviour {
    void Update() override {}
};

// Has an Update too, but declares that it runs on demand, so its presence must not keep the loop
// awake.
struct ReactsOnly : Behaviour {
    ReactsOnly() { SetUpdateOnDemand(true); }
    void Update() override {}
};

class FrameRestTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetAppIdentity({.title = "쉬는 창", .dataDirName = "engine-rest-test", .layers = {}});
        World::Get().Reset();
        Input::ResetAll();
        Time::Reset();
        PlatformOptions options;
        options.hidden = true;
        options.audio = false;
        std::string error;
        ASSERT_TRUE(Platform::Init(options, error)) << error;
        // At 100 frames a second a 0.6 s run holds 60 frames, just under the upper bound of 61 in
        // the table below.
        Time::SetTargetFrameRate(100);
    }
    void TearDown() override {
        for (int id : sources) {
            FrameDemand::RemoveSource(id);
        }
        Platform::Shutdown();
        RoutineScheduler::Reset();
        World::Get().Reset();
        Input::ResetAll();
        Time::Reset();
        ClearAppIdentity();
    }

public:
    // Public because the case lambdas reach it through a FrameRestTest&, which protected access
    // from the derived test class would not allow.
    std::vector<int> sources;
};

TEST_F(FrameRestTest, WithNothingToDoTheLoopSleepsAndEachDemandRunsFramesAsOftenAsItAsks) {
    struct Case {
        const char* name;
        std::function<void(FrameRestTest&)> setUp;
        int minFrames, maxFrames;  // over 0.6 s at 100 frames a second
    };
    // An animation at 20 a second for 0.6 s asks for 12 frames, inside 4 to 16 and far from the 60
    // of a loop that does not rest.
    const Case cases[] = {
        {"nothing moves", [](FrameRestTest&) {}, 1, 4},
        {"an Update of its own", [](FrameRestTest&) { GameObject::Create("P")->AddComponent<Polls>(); }, 25,
         61},
        {"an Update on demand", [](FrameRestTest&) { GameObject::Create("R")->AddComponent<ReactsOnly>(); },
         1, 4},
        {"an animation at 20 a second",
         [](FrameRestTest& t) {
             t.sources.push_back(FrameDemand::AddSource([] { FrameDemand::AtRate(20); }));
         },
         4, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Demands of the previous case must go first: a Polls object left in the world would keep
        // the next loop from resting.
        World::Get().Reset();
        for (int id : sources) {
            FrameDemand::RemoveSource(id);
        }
        sources.clear();
        c.setUp(*this);
        const int64_t frames = Platform::RunFor(0.6);
        EXPECT_GE(frames, c.minFrames);
        EXPECT_LE(frames, c.maxFrames);
    }
}

Routine Waits(float seconds, float* delta) {
    // delta is written after the wait, so what it points to must outlive the routine.
    co_await WaitForSecondsRealtime(seconds);
    *delta = Time::unscaledDeltaTime();
}

TEST_F(FrameRestTest, ATimerEndsTheRestAndItsFrameCountsTheWholeWait) {
    float delta = -1;
    StartRoutine(nullptr, Waits(0.5f, &delta));
    const int64_t frames = Platform::RunFor(0.8);
    ASSERT_GE(delta, 0) << "the wait ran out within the run";
    // Longer than the cap on a frame's delta: the frame after the rest was not clamped.
    EXPECT_GT(delta, Time::kMaximumDeltaTime);
    // At the full rate of 100 a second, 0.8 s would be 80 frames.
    EXPECT_LE(frames, 6);
}

TEST_F(FrameRestTest, AnAnswerFromAnotherThreadWakesTheRestingLoop) {
    std::atomic<double> answeredAt{-1};
    double lastFrame = -1;
    const int stage = Engine::AddStage(FrameStage::Update, [&] { lastFrame = FrameWake::Now(); });
    std::thread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // The time is stored before the wake is asked for, so the frame it causes reads a later
        // clock. It is atomic because the worker writes it and the test's thread reads it.
        answeredAt = FrameWake::Now();
        FrameWake::Request();
    });
    const int64_t frames = Platform::RunFor(0.6);
    worker.join();
    // The stage captures lastFrame by reference and has to be removed before that goes out of
    // scope.
    Engine::RemoveStage(stage);
    ASSERT_GT(answeredAt.load(), 0);
    EXPECT_GT(lastFrame, answeredAt.load()) << "a frame ran after the answer";
    EXPECT_LE(frames, 6) << "and the loop rested before and after it";
}

TEST_F(FrameRestTest, AStopSignalEndsARestingLoop) {
    int quits = 0;
    const int id = Input::AddApplicationQuitListener([&] { ++quits; });
    std::thread sender([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // The signal goes to the whole process, as a stop from outside would; the 200 ms before it
        // let the loop come to rest first.
        kill(getpid(), SIGTERM);
    });
    Platform::RunFor(60);  // a lost signal shows as a minute's hang, never as a pass
    sender.join();
    Input::RemoveApplicationListener(id);
    EXPECT_EQ(quits, 1);
}

}  // namespace
