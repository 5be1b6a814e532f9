/*
 * Drives the grill with injected fingers and keys and checks which of them may act. Input is
 * queued by the Inject calls and takes effect when a frame is stepped, so the number of Down calls
 * before a Step decides how many fingers arrive together. Results are read from the pans' active
 * objects, the shelf and the recorded popups. The last case builds its day by hand from altered
 * title data.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "game/backend/BackendManager.h"
#include "game/cooking/InputManager.h"
#include "tests/game/cooking/GrillFixture.h"

using BurnState = BurnManager::BurnState;

// Adds a release for a chosen finger and a check for dough to the grill fixture. Down and Up are
// separate here, unlike TouchPan, so a test can hold a finger or overlap several.
class TouchInputTest : public GrillFixture {
protected:
    void Up(int finger) { engine::Input::InjectTouchUp(finger); }
    bool HasDough(int pan) const { return Burn(pan)->gameObject()->activeSelf(); }
};

TEST_F(TouchInputTest, OneOrTwoFingersActButThreeTogetherDoNothing) {
    StartDay();
    // Both fingers go down before the one Step, so the grill sees them in the same frame.
    Down(0, 0);
    Down(1, 1);
    Step();
    Up(0);
    Up(1);
    Step();
    EXPECT_TRUE(HasDough(0));
    EXPECT_TRUE(HasDough(1));

    // Fresh pans are used, since pans 0 and 1 already hold dough and could not show that a touch
    // was ignored.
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
    // A second touch on a doughed pan would add the topping, so ten held frames that leave plain
    // dough prove that the finger acted once.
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
    // Anchors from 0 to 1 with no extra size stretch the image over its whole canvas, so it covers
    // every pan.
    dim->transform()->SetAnchorMin({0, 0});
    dim->transform()->SetAnchorMax({1, 1});
    dim->transform()->SetSizeDelta({0, 0});
    dim->AddComponent<engine::Image>()->SetColor({0, 0, 0, 0.6f});
    Step();
    TouchPan(8);
    EXPECT_FALSE(HasDough(8));

    // The same touch at the same pan now works, which shows that the popup alone was blocking it.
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
    // The day is open again, so only the backend state can hold back the next touch.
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
    // The columns stand at x -330, 0 and 330, so -165 is midway between the first two. The second
    // row's centre is at 555 - 370 - 150 = 35, so y 0 is level with its pans.
    TapAt({-165, 0});   // between two columns of pans
    for (int i = 0; i < 12; ++i) {
        EXPECT_FALSE(HasDough(i)) << "pan " << i;
    }
}

/// Turns the developer keys on for one scope and back off after it.
struct DebugKeys {
    // The flag is static and outlives a test. The destructor clears it even when a failed ASSERT
    // leaves the test early.
    explicit DebugKeys(bool on) { InputManager::debugKeys = on; }
    ~DebugKeys() { InputManager::debugKeys = false; }
};

TEST_F(TouchInputTest, KeyBPutsOnePastryOnTheShelfAtOnceWithTheDeveloperKeys) {
    DebugKeys keys(true);
    StartDay();
    engine::Input::InjectKeyDown(engine::Key::B);
    Step();
    ASSERT_EQ(ShelfCount(), 1);
    const BurnState s = ShelfStates()[0];
    // The test does not fix which state the key picks, only that it lies between VLOW and BURNT,
    // so never raw dough.
    EXPECT_GE(static_cast<int>(s), static_cast<int>(BurnState::VLOW));
    EXPECT_LE(static_cast<int>(s), static_cast<int>(BurnState::BURNT));
    EXPECT_EQ(Managers::Burn().creator->transform()->childCount(), 0);  // no flight
    // Letting the key go must not add a second pastry.
    engine::Input::InjectKeyUp(engine::Key::B);
    Step();
    EXPECT_EQ(ShelfCount(), 1);
}

TEST_F(TouchInputTest, ThePlayersKeysDoNothingUnlessTheDeveloperKeysAreOn) {
    const struct {
        engine::Key key;
        const char* name;
        int shelf;          // pastries the key adds to the shelf, with the developer keys on
        const char* popup;  // the popup it asks for then
    } cases[] = {{engine::Key::B, "B", 1, nullptr},
                 {engine::Key::S, "S", 0, "Popup_Select"},
                 {engine::Key::R, "R", 0, "Popup_Receipt"}};
    StartDay();
    for (bool on : {false, true}) {
        DebugKeys keys(on);
        for (const auto& c : cases) {
            // One day serves all six rounds and the shelf keeps its pastries, so each round
            // compares with its own starting count.
            const int before = ShelfCount();
            popups.clear();
            engine::Input::InjectKeyDown(c.key);
            Step();
            engine::Input::InjectKeyUp(c.key);
            Step();
            EXPECT_EQ(ShelfCount() - before, on ? c.shelf : 0) << c.name << (on ? " on" : " off");
            // The null check comes first because B has no popup name to compare with.
            const bool asked = c.popup && std::find(popups.begin(), popups.end(), c.popup) != popups.end();
            EXPECT_EQ(asked, on && c.popup != nullptr) << c.name << (on ? " on" : " off");
            if (!on) {
                // Stricter than the check above: with the keys off, no popup at all may be asked
                // for, not just the expected one.
                EXPECT_TRUE(popups.empty()) << c.name;
            }
        }
    }
}

TEST_F(TouchInputTest, APanOutsideThePanLayoutIsLoggedAndStaysInert) {
    // The layout lists pan 5 with a position class that does not exist.
    std::string layout = titleData["PanData"];
    // Must match the shipped text to the character, spaces included; the ASSERT below stops the
    // test if the layout is written differently.
    const std::string entry = "{\"index\": 5, \"value\": 1}";
    const size_t at = layout.find(entry);
    ASSERT_NE(at, std::string::npos) << layout;
    layout.replace(at, entry.size(), "{\"index\": 5, \"value\": 3}");
    titleData["PanData"] = layout;
    // Capturing starts before the parse, because one of the two expected messages comes from the
    // data check and the other from the pan itself.
    engine::log::Capture capture;
    // StartDay is not used here because it asserts the result of this call, so its steps are
    // repeated below without that.
    Managers::Data().OnSetData(titleData);  // the title-data check reports the class too
    ASSERT_EQ(Managers::Data().PanDatas().size(), 12u);
    GameManager& game = Managers::Game();
    game.SetGameData(std::make_unique<GameData>(true, Managers::Data()));
    game.SetSaveData(std::make_unique<SaveData>(true, Managers::Data(), game));
    BuildScreen();
    Managers::Game_Init();
    Step();
    EXPECT_TRUE(capture.Contains("PanData of pan 5 has position class 3"));
    EXPECT_TRUE(capture.Contains("pan 5 (Pan_5) has no position class"));
    EXPECT_FALSE(Pen(5)->initialised());
    TouchPan(5);
    // Looks the child up by name instead of going through the pen's burn pointer, since this pen
    // was not initialised.
    EXPECT_FALSE(PanObject(5)->Find("Burn")->activeSelf());
    TouchPan(6);
    EXPECT_TRUE(HasDough(6));
}
