#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "game/backend/BackendManager.h"
#include "game/cooking/InputManager.h"
#include "tests/game/cooking/GrillFixture.h"

using BurnState = BurnManager::BurnState;

class TouchInputTest : public GrillFixture {
protected:
    void Up(int finger) { engine::Input::InjectTouchUp(finger); }
    bool HasDough(int pan) const { return Burn(pan)->gameObject()->activeSelf(); }
};

TEST_F(TouchInputTest, OneOrTwoFingersActButThreeTogetherDoNothing) {
    StartDay();
    Down(0, 0);
    Down(1, 1);
    Step();
    Up(0);
    Up(1);
    Step();
    EXPECT_TRUE(HasDough(0));
    EXPECT_TRUE(HasDough(1));

    Down(2, 0);
    Down(3, 1);
    Down(4, 2);
    Step();
    Up(0);
    Up(1);
    Up(2);
    Step();
    EXPECT_FALSE(HasDough(2));
    EXPECT_FALSE(HasDough(3));
    EXPECT_FALSE(HasDough(4));
}

TEST_F(TouchInputTest, AFingerThatStaysActsOnceInTheFrameItWentDown) {
    StartDay();
    Down(6, 0);
    Step(10);
    Up(0);
    Step();
    EXPECT_EQ(StateOf(6), BurnState::DOUGH);
    EXPECT_FALSE(Topping(6)->gameObject()->activeSelf());
}

TEST_F(TouchInputTest, ATouchUnderAPopupDoesNothing) {
    StartDay();
    // A popup's dimmed backdrop: a canvas above the screen with a raycast target over the pans.
    engine::GameObject* popup = engine::GameObject::Create("Popup");
    auto* canvas = popup->AddComponent<engine::Canvas>();
    canvas->SetSortingOrder(10);
    engine::GameObject* dim = engine::GameObject::Create("Dim", popup->transform());
    dim->transform()->SetAnchorMin({0, 0});
    dim->transform()->SetAnchorMax({1, 1});
    dim->transform()->SetSizeDelta({0, 0});
    dim->AddComponent<engine::Image>()->SetColor({0, 0, 0, 0.6f});
    Step();
    TouchPan(8);
    EXPECT_FALSE(HasDough(8));

    engine::GameObject::Destroy(popup);
    Step();
    TouchPan(8);
    EXPECT_TRUE(HasDough(8));
}

TEST_F(TouchInputTest, NoTouchReachesTheGrillOutsideAnOpenDayOrInTheTutorialsFirstSteps) {
    StartDay();
    Managers::Game().ChangeSequence(GameManager::GameSequence::Pause);
    TouchPan(9);
    EXPECT_FALSE(HasDough(9));
    Managers::Game().ChangeSequence(GameManager::GameSequence::Open);

    // The tutorial screen before its Name step has passed.
    Managers::Backend().nowState = BackendManager::State::Tutorial;
    EXPECT_FALSE(Managers::Input().CheckTouch());
    TouchPan(9);
    EXPECT_FALSE(HasDough(9));
    Managers::Backend().nowState = BackendManager::State::Game;
    TouchPan(9);
    EXPECT_TRUE(HasDough(9));
}

TEST_F(TouchInputTest, TouchesBesideThePansHitNothing) {
    StartDay();
    TapAt({530, 950});  // a screen corner
    TapAt({-165, 0});   // between two columns of pans
    for (int i = 0; i < 12; ++i) {
        EXPECT_FALSE(HasDough(i)) << "pan " << i;
    }
}

TEST_F(TouchInputTest, KeyBPutsOnePastryOnTheShelfAtOnce) {
    StartDay();
    engine::Input::InjectKeyDown(engine::Key::B);
    Step();
    ASSERT_EQ(ShelfCount(), 1);
    const BurnState s = ShelfStates()[0];
    EXPECT_GE(static_cast<int>(s), static_cast<int>(BurnState::VLOW));
    EXPECT_LE(static_cast<int>(s), static_cast<int>(BurnState::BURNT));
    EXPECT_EQ(Managers::Burn().creator->transform()->childCount(), 0);  // no flight
    engine::Input::InjectKeyUp(engine::Key::B);
    Step();
    EXPECT_EQ(ShelfCount(), 1);
}
