#include <gtest/gtest.h>

#include <vector>

#include "engine/time/Time.h"
#include "game/guests/GuestController.h"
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
    ASSERT_EQ(Slot(2)->GetState(), GuestController::State::SPAWN);
    const test::Area figure = test::Area::Of(*Slot(2)->guest());
    const int midway = screen.Mean(figure).Brightness();
    // Faded in, the same guest is drawn brighter where it stands.
    engine::Time::SetTimeScale(1);
    UntilIdle(2);
    Hold();
    Draw("guests_faded_in");
    EXPECT_GT(screen.Mean(figure).Brightness(), midway + 30);
}

TEST_F(GuestRenderTest, TheTimeBonusFloatsOfAServedAndALostGuest) {
    FullOrderZone();
    TouchGuest(0);
    PressGive(0);
    Step(8);
    Hold();
    Draw("guests_time_bonus_success");
    // A served guest's bonus floats up in yellow-green, a lost one's in red.
    auto limeShare = [this](test::Area a) {
        return screen.ShareOf(a, [](Pixel p) { return p.g > 200 && p.r > 150 && p.b < 170; });
    };
    auto redShare = [this](test::Area a) {
        return screen.ShareOf(a, [](Pixel p) { return p.r > 170 && p.g < 110 && p.b < 110; });
    };
    engine::GameObject* bonus = Find("Text_TimeBonus");
    ASSERT_NE(bonus, nullptr);
    test::Area text = test::Area::Of(*bonus);
    EXPECT_GT(limeShare(text), 0.03);
    EXPECT_LT(redShare(text), 0.005);
    engine::Time::SetTimeScale(1);
    StepSeconds(1.5f);  // the first float has gone
    ASSERT_EQ(Find("Text_TimeBonus"), nullptr);
    Slot(2)->Attack();
    Step(8);
    Hold();
    Draw("guests_time_bonus_failed");
    EXPECT_NE(Find("Effect_Failed"), nullptr);
    bonus = Find("Text_TimeBonus");
    ASSERT_NE(bonus, nullptr);
    text = test::Area::Of(*bonus);
    EXPECT_GT(redShare(text), 0.03);
    EXPECT_LT(limeShare(text), 0.005);
}

TEST_F(GuestRenderTest, ThePauseListsTheSkillsTaken) {
    FullOrderZone();
    // First with nothing taken, to see the boxes appear on the empty list.
    ASSERT_TRUE(Tap("Btn_Pause"));
    StepSeconds(0.5f);
    Draw("pause_empty");
    const test::Kept empty = screen.Keep();
    ASSERT_TRUE(Tap("Btn_Exit"));
    StepSeconds(0.5f);

    const std::vector<int> taken = {0, 3, 5, 8, 9, 12, 17, 22, 25, 30, 33, 41};
    for (int label : taken) {
        Day().selectSkillDict[label] = 1;
    }
    Day().burnGold = 1280;
    ASSERT_TRUE(Tap("Btn_Pause"));
    StepSeconds(0.5f);
    engine::GameObject* list = Find("SkillList");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(Tap("SkillBox"));  // the first box shown
    Draw("pause");
    int shown = 0;
    for (int i = 0; i < list->childCount(); ++i) {
        engine::GameObject* box = list->GetChild(i);
        if (!box->activeSelf()) {
            continue;
        }
        ++shown;
        EXPECT_GT(screen.Changed(empty, test::Area::Of(*box)), 0.2) << "box " << i << " is drawn";
    }
    // Every skill taken today has its box: the ones just set and those the day began with.
    int takenToday = 0;
    for (const auto& [label, level] : Day().selectSkillDict) {
        takenToday += level > 0 ? 1 : 0;
    }
    EXPECT_GE(takenToday, static_cast<int>(taken.size()));
    EXPECT_EQ(shown, takenToday);
}

TEST_F(GuestRenderTest, TheCheckOutAndTheContinueOffer) {
    FullOrderZone();
    ASSERT_TRUE(Tap("Btn_Pause"));
    StepSeconds(0.5f);
    Draw("check_out_pause");
    const test::Kept pause = screen.Keep();
    ASSERT_TRUE(Tap("Btn_Menu"));
    StepSeconds(0.5f);
    Draw("check_out");
    // The question is drawn over the pause: its panel covers what was there.
    engine::GameObject* ask = Find("Popup_CheckOut");
    ASSERT_NE(ask, nullptr);
    const test::Area askPanel = test::Area::Of(*ask->Find("Panel"));
    EXPECT_GT(screen.Changed(pause, askPanel), 0.3);
    EXPECT_GT(screen.Mean(askPanel).Brightness(), 450) << "a cream panel";

    Managers::Calls().screens.Bind(rootAnswers);
    ASSERT_TRUE(LoadScene("Lobby"));
    StepSeconds(0.5f);
    Managers::Calls().screens.Call(&GameScreens::ShowPopup, "Popup_Continue");
    StepSeconds(0.5f);
    engine::GameObject* offer = Find("Popup_Continue");
    ASSERT_NE(offer, nullptr);
    Draw("continue");
    // The offer's panel is lit over the dimmed lobby.
    const test::Area offerPanel = test::Area::Of(*offer->Find("Panel"));
    EXPECT_GT(screen.Mean(offerPanel).Brightness(), 450);
    EXPECT_LT(screen.At({0, offerPanel.max.y + 60}).Brightness(), 400) << "the lobby is dimmed";
}
