/*
 * Feeds made-up touches, keys, text and application events into the input system and checks what a
 * game would read. Injected events only wait in a queue; the next engine frame turns them into the
 * state that the queries return. Each test therefore injects, runs a frame and then looks. Input
 * state is global, so the fixture clears it before and after each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/time/Time.h"

using namespace engine;

namespace {

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::Get().Reset();
        Input::ResetAll();
        Time::Reset();
        // Puts input processing into the engine's frame; without it the injected events would
        // never be taken up.
        Input::Install();
    }
    void TearDown() override { Input::ResetAll(); }
    static void Frame() { Engine::Frame(1.f / 60); }
};

TEST_F(InputTest, ATouchGoesThroughItsPhasesOneFrameAtATime) {
    Input::InjectTouchDown(3, {10, 20});
    EXPECT_EQ(Input::touchCount(), 0) << "nothing changes until the next frame";
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, (Vector2{10, 20}));

    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);

    Input::InjectTouchMove(3, {15, 20});
    Input::InjectTouchMove(3, {30, 10});
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // From (10, 20) by way of (15, 20) to (30, 10): the delta spans both moves, while a frame
    // without a move sets it back to zero.
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vector2{20, -10})) << "moves of one frame add up";
    Frame();
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vector2{0, 0}));

    Input::InjectTouchUp(3);
    // A lifted finger stays listed for one more frame, so that the game can see where it ended.
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(0).position, (Vector2{30, 10}));
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, AQuickTapBetweenTwoFramesIsSeenAsBeganThenEnded) {
    Input::InjectTouchDown(0, {1, 1});
    Input::InjectTouchMove(0, {5, 1});
    Input::InjectTouchUp(0);
    std::vector<TouchPhase> phases;
    std::vector<Vector2> positions;
    // The down and up events arrive together but are spread over two frames, or the game would
    // miss the press. The third frame shows that nothing is left over.
    for (int i = 0; i < 3; ++i) {
        Frame();
        if (Input::touchCount() > 0) {
            phases.push_back(Input::GetTouch(0).phase);
            positions.push_back(Input::GetTouch(0).position);
        }
    }
    EXPECT_EQ(phases, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Ended}));
    // The move is not lost: the first frame reports where the finger landed, the second where it
    // left.
    EXPECT_EQ(positions, (std::vector<Vector2>{{1, 1}, {5, 1}}));
}

TEST_F(InputTest, FingersKeepTheOrderTheyWentDownIn) {
    Input::InjectTouchDown(1, {0, 0});
    Input::InjectTouchDown(0, {5, 5});
    Frame();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 0);
    Input::InjectTouchUp(1);
    Input::InjectTouchDown(2, {9, 9});
    // In the first of these frames finger 1 is still listed as ended; after the second it is gone
    // and the others have moved up.
    Frame();
    Frame();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 2);
    // Looks up by finger id, not by position in the list, and gives null once the finger is gone.
    EXPECT_EQ(Input::FindTouch(1), nullptr);
    Input::InjectTouchCancel(0);
    Frame();
    EXPECT_EQ(Input::FindTouch(0)->phase, TouchPhase::Canceled);
}

TEST_F(InputTest, EventsForUnknownFingersAreDropped) {
    // Without a down event first, neither a move nor an up may create a touch.
    Input::InjectTouchMove(7, {1, 1});
    Input::InjectTouchUp(7);
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, KeysAreDownForOneFrameAndHeldUntilReleased) {
    Input::InjectKeyDown(Key::N);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(Key::N));
    EXPECT_TRUE(Input::GetKey(Key::N));
    EXPECT_FALSE(Input::GetKeyDown(Key::R));
    Frame();
    EXPECT_FALSE(Input::GetKeyDown(Key::N));
    EXPECT_TRUE(Input::GetKey(Key::N));
    Input::InjectKeyDown(Key::N);  // key repeat: no second press
    Frame();
    // The key was never released, so another down event changes nothing. A press is a change from
    // up to down.
    EXPECT_FALSE(Input::GetKeyDown(Key::N));
    Input::InjectKeyUp(Key::N);
    Frame();
    EXPECT_TRUE(Input::GetKeyUp(Key::N));
    EXPECT_FALSE(Input::GetKey(Key::N));
}

TEST_F(InputTest, TypedTextLastsOneFrame) {
    Input::InjectText("붕");
    Input::InjectText("어");
    Frame();
    // Text from several events in one frame is joined in order, and these characters take several
    // bytes each.
    EXPECT_EQ(Input::inputString(), "붕어");
    Frame();
    EXPECT_EQ(Input::inputString(), "");
}

TEST_F(InputTest, PauseResumeAndQuitReachTheirListenersInTheInputStage) {
    std::vector<bool> pauses;
    int quits = 0;
    int id = Input::AddApplicationPauseListener([&](bool p) { pauses.push_back(p); });
    Input::AddApplicationQuitListener([&] { ++quits; });

    Input::InjectPause(true);
    // Listeners run inside a frame, not inside the inject call.
    EXPECT_TRUE(pauses.empty());
    Frame();
    EXPECT_TRUE(Input::isPaused());
    Input::InjectPause(true);  // already paused
    Input::InjectPause(false);
    Frame();
    // The pause that came while already paused was not passed on, so there is one entry per
    // change.
    EXPECT_EQ(pauses, (std::vector<bool>{true, false}));

    Input::RemoveApplicationListener(id);
    Input::InjectPause(true);
    Input::InjectQuit();
    Input::InjectQuit();
    Frame();
    // The removed listener heard nothing of the last pause, and the quit listener hears of two
    // requests once.
    EXPECT_EQ(pauses.size(), 2u);
    EXPECT_TRUE(Input::quitRequested());
    EXPECT_EQ(quits, 1);
}

}  // namespace
