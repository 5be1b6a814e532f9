/*
 * Checks how the wishes stated during a frame add up to what the loop does next: rest, wake at a
 * deadline, keep a rate or run on without pause. Begin clears the wishes, the behaviours' updates
 * may add some, and Collect asks the registered sources, so results are read after Collect. The
 * demand and the clock are static state shared between tests.
 */
#include "engine/core/FrameDemand.h"

#include <gtest/gtest.h>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/time/Time.h"

using namespace engine;

namespace {

// Leaves the on-demand flag unset, so having an Update is enough to keep the loop running.
struct Polls : Behaviour {
    int updates = 0;
    void Update() override { ++updates; }
};

// Reacts to what others change; asks for a frame a second after it last saw a change.
struct Reacts : Behaviour {
    int updates = 0;
    // Set in the constructor, so the flag holds before the first frame.
    Reacts() { SetUpdateOnDemand(true); }
    void Update() override {
        ++updates;
        FrameDemand::After(1);
    }
};

struct NoUpdate : Behaviour {};

class FrameDemandTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::Get().Reset();
        Time::Reset();
    }
    void TearDown() override {
        World::Get().Reset();
        Time::Reset();
    }
    // Keeps the order the demand needs: a Begin after Engine::Frame would wipe what the updates
    // had just asked for.
    static void Frame() {
        FrameDemand::Begin();
        Engine::Frame(1.f / 60);
        FrameDemand::Collect();
    }
};

TEST_F(FrameDemandTest, AnUpdateOfItsOwnKeepsTheLoopRunningUnlessItSaysItRunsOnDemand) {
    GameObject* object = GameObject::Create("Quiet");
    object->AddComponent<NoUpdate>();
    Frame();
    EXPECT_TRUE(FrameDemand::idle()) << "a behaviour without Update asks nothing";

    auto* reacts = object->AddComponent<Reacts>();
    Frame();
    EXPECT_EQ(reacts->updates, 1);
    EXPECT_FALSE(FrameDemand::continuous());
    // The deadline is the delay given to After, not a point on the game clock.
    EXPECT_DOUBLE_EQ(FrameDemand::deadline(), 1);

    auto* polls = GameObject::Create("Polls")->AddComponent<Polls>();
    Frame();
    EXPECT_EQ(polls->updates, 1);
    EXPECT_TRUE(FrameDemand::continuous());

    polls->SetEnabled(false);
    Frame();
    EXPECT_FALSE(FrameDemand::continuous()) << "a disabled one asks nothing";
    polls->SetEnabled(true);
    polls->gameObject()->SetActive(false);
    Frame();
    EXPECT_FALSE(FrameDemand::continuous()) << "nor one on an inactive object";
}

TEST_F(FrameDemandTest, TheEarliestDeadlineAndTheHighestRateWinAndAFrameStartsWithNone) {
    // Collect adds these to the direct calls below: the earliest of 2, -1 taken as 0, and 0.5 is
    // 0, and the higher of 12 and 30 is 30.
    const int source = FrameDemand::AddSource([] {
        FrameDemand::After(0.5);
        FrameDemand::AtRate(30);
    });
    FrameDemand::Begin();
    FrameDemand::After(2);
    FrameDemand::AtRate(12);
    FrameDemand::After(-1);  // counts as now
    FrameDemand::Collect();
    EXPECT_DOUBLE_EQ(FrameDemand::deadline(), 0);
    EXPECT_EQ(FrameDemand::rate(), 30);

    FrameDemand::Begin();
    EXPECT_TRUE(FrameDemand::idle());
    FrameDemand::Collect();
    EXPECT_DOUBLE_EQ(FrameDemand::deadline(), 0.5) << "the source is asked again";

    FrameDemand::RemoveSource(source);
    FrameDemand::Begin();
    FrameDemand::Collect();
    EXPECT_TRUE(FrameDemand::idle());
}

TEST_F(FrameDemandTest, OnlyAFrameAfterARestKeepsItsWholeDelta) {
    Time::BeginFrame(5);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), Time::kMaximumDeltaTime) << "a stall is not replayed";
    Time::SetTimeScale(0.5f);
    Time::BeginFrame(5, true);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 5) << "the timers that ended the rest are due";
    EXPECT_FLOAT_EQ(Time::deltaTime(), 2.5f);
    // The total grows by the delta kept, so the first frame adds the cap and the second its full 5
    // seconds, unaffected by the time scale.
    EXPECT_NEAR(Time::unscaledTime(), Time::kMaximumDeltaTime + 5, 1e-6);
}

}  // namespace
