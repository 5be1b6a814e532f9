#include <gtest/gtest.h>

#include "engine/time/Time.h"
#include "game/present/UI_Popup.h"
#include "tests/game/guests/GuestFixture.h"
#include "tests/support/ReferenceScreen.h"

// The guest area and the day's popups drawn by the software renderer at the reference size. With
// BUNGEO_SCREENSHOT_DIR set, every picture is also written there as PNG (the series a person looks
// at); the checks read a few pixels that must show what the picture is about.
namespace {

using Grade = BurnManager::BurnState;

using test::Pixel;

class GuestRenderTest : public GuestFixture {
protected:
    void SetUp() override {
        GuestFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(screen.Open("guests"));
        titleData["OrderMin"] = "2";
        titleData["OrderMax"] = "4";
        titleData["OpenTimeMax"] = "148";
    }
    void TearDown() override {
        engine::World::Get().Reset();
        screen.Close();
        GuestFixture::TearDown();
    }

    void Draw(const char* name) { screen.Draw(name); }
    Pixel At(engine::Vector2 p) const { return screen.At(p); }

    /// Four guests at the counter, settled in, and a shelf of pastries.
    void FullOrderZone() {
        OpenGuestDay();
        Shelve({Grade::GOOD, Grade::LOW, Grade::EXCELLENT, Grade::GOOD, Grade::VLOW});
        for (int i = 0; i < 4; ++i) {
            Arrive();
        }
        for (int i = 0; i < 4; ++i) {
            UntilIdle(i);
        }
        StepSeconds(3);
    }
    void Hold() {
        engine::Time::SetTimeScale(0);
        Step();
    }

    test::ReferenceScreen screen;
};

}  // namespace

TEST_F(GuestRenderTest, AFullOrderZoneWithOneGuestSelected) {
    FullOrderZone();
    TouchGuest(1);
    Hold();
    Draw("guests_selected");
    ASSERT_NE(Bubble(), nullptr);
    // The bubble is white where its order line is not written.
    const Pixel bubble =
        At(test::Harness::CanvasCentre(*Bubble()->GetTransform(Speech::Transforms::Tail)->gameObject()) +
           engine::Vector2{0, 40});
    EXPECT_GT(bubble.r + bubble.g + bubble.b, 700);
    // The give button of the selected guest is green.
    const Pixel give = At(CanvasCentre(*GiveButton(1)->gameObject()) + engine::Vector2{-80, -40});
    EXPECT_GT(give.g, give.r);
    EXPECT_GT(give.g, give.b);
}

TEST_F(GuestRenderTest, AGuestFadingIn) {
    OpenGuestDay();
    Arrive();
    Arrive();
    UntilIdle(0);
    Arrive();
    Step(6);  // part way through the brightening
    Hold();
    Draw("guests_fade_in");
    EXPECT_EQ(Slot(2)->GetState(), GuestController::State::SPAWN);
}

TEST_F(GuestRenderTest, TheTimeBonusFloatsOfAServedAndALostGuest) {
    FullOrderZone();
    TouchGuest(0);
    PressGive(0);
    Step(8);
    Hold();
    Draw("guests_time_bonus_success");
    engine::Time::SetTimeScale(1);
    StepSeconds(1);
    Slot(2)->Attack();
    Step(8);
    Hold();
    Draw("guests_time_bonus_failed");
    EXPECT_NE(Find("Effect_Failed"), nullptr);
}

TEST_F(GuestRenderTest, ThePauseListsTheSkillsTaken) {
    FullOrderZone();
    for (int label : {0, 3, 8, 17, 22, 30, 41, 5, 9, 12, 25, 33}) {
        Day().selectSkillDict[label] = 1;
    }
    Day().burnGold = 1280;
    ASSERT_TRUE(Tap("Btn_Pause"));
    StepSeconds(0.5f);
    engine::GameObject* list = Find("SkillList");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(Tap("SkillBox"));  // the first box shown
    Draw("pause");
}

TEST_F(GuestRenderTest, TheCheckOutAndTheContinueOffer) {
    FullOrderZone();
    ASSERT_TRUE(Tap("Btn_Pause"));
    StepSeconds(0.5f);
    ASSERT_TRUE(Tap("Btn_Menu"));
    StepSeconds(0.5f);
    Draw("check_out");

    Managers::Calls().screens.Bind(rootAnswers);
    ASSERT_TRUE(LoadScene("Lobby"));
    StepSeconds(0.5f);
    Managers::Calls().screens.Call(&GameScreens::ShowPopup, "Popup_Continue");
    StepSeconds(0.5f);
    ASSERT_NE(Find("Popup_Continue"), nullptr);
    Draw("continue");
}
