#include <gtest/gtest.h>

#include "engine/physics/BoxCollider2D.h"
#include "engine/ui/Button.h"
#include "game/cooking/PenController.h"
#include "game/cooking/PenManager.h"
#include "game/guests/GuestController.h"
#include "game/guests/GuestLayer.h"
#include "game/guests/GuestManager.h"
#include "game/present/Util.h"
#include "tests/game/tutorial/TutorialFixture.h"
#include "tests/support/ReferenceScreen.h"

// The tutorial as the player sees it, drawn by the software renderer (BUNGEO_SCREENSHOT_DIR writes
// the pictures).
namespace {

class TutorialRenderTest : public TutorialFixture {
protected:
    void SetUp() override {
        TutorialFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(pictures.Open("tutorial"));
    }
    void TearDown() override {
        engine::World::Get().Reset();
        pictures.Close();
        TutorialFixture::TearDown();
    }

    test::ReferenceScreen pictures;
};

}  // namespace

TEST_F(TutorialRenderTest, TheSpeakerTypesHisLinesOnACreamPanel) {
    OpenTutorial();
    StepSeconds(0.2f);
    pictures.Draw("tutorial_welcome_typing");
    const test::Kept early = pictures.Keep();
    StepSeconds(0.9f);
    pictures.Draw("tutorial_welcome");
    // The panel is cream under its dark text, low on the screen, and the line has been typed on
    // since the first picture (only its text area changed).
    EXPECT_GT(pictures.At({360, -640}).Brightness(), 660);
    engine::GameObject* script = Find("Text_Script");
    ASSERT_NE(script, nullptr);
    const test::Area line = test::Area::Of(*script);
    EXPECT_GT(pictures.Changed(early, line), 0.01) << "more of the line is written";
    EXPECT_LT(pictures.Changed(early, test::Area::Around({0, 600}, {800, 400})), 0.001)
        << "the stand above the panel stays as it was";

    // The gas line, and once it is read the gas gauge pulses.
    PassTo(Step_::Fire);
    StepSeconds(1.1f);
    pictures.Draw("tutorial_fire_table");
    ReadLine();
    StepSeconds(0.3f);
    engine::GameObject* gas = Find("Slider_Gas");
    ASSERT_NE(gas, nullptr);
    const test::Area button = test::Area::Of(*gas);
    pictures.Draw("tutorial_fire_gauge");
    const test::Kept beat = pictures.Keep();
    StepSeconds(0.05f);
    pictures.Draw("tutorial_fire_gauge_beat");
    EXPECT_GT(pictures.Changed(beat, button), 0.05) << "the gas gauge pulses";
}

TEST_F(TutorialRenderTest, SkippingAsksOverTheSpeechPanel) {
    OpenTutorial();
    StepSeconds(1.1f);
    engine::GameObject* skip = screen->GetButton(Scene_Tutorial::Buttons::Btn_Skip)->gameObject();
    TapAt(CanvasCentre(*skip));
    StepSeconds(0.4f);  // the scale-in
    ASSERT_NE(Find("Popup_SkipTutorial"), nullptr);
    pictures.Draw("tutorial_skip_confirm");
    // The popup's cream panel stands over the dimmed speech panel at the screen's middle.
    EXPECT_GT(pictures.At({0, 60}).Brightness(), 660);
}

TEST_F(TutorialRenderTest, ThePanThatTheDoughLinePointsAtPulses) {
    OpenTutorial();
    PassTo(Step_::Dough);
    ReadLine();
    StepSeconds(0.3f);
    // The line points at the empty pan that heats fastest; the others stay still.
    PenController* pointed = nullptr;
    PenController* other = nullptr;
    for (PenController* pan : Managers::Pen().pens) {
        if (!pointed || pan->penValue > pointed->penValue) {
            pointed = pan;
        }
    }
    for (PenController* pan : Managers::Pen().pens) {
        if (pan != pointed && pan->penValue < pointed->penValue) {
            other = pan;
            break;
        }
    }
    ASSERT_NE(pointed, nullptr);
    ASSERT_NE(other, nullptr) << "the pans heat at different rates";
    pictures.Draw("tutorial_pan_pulse");
    const test::Kept beat = pictures.Keep();
    StepSeconds(0.05f);
    pictures.Draw("tutorial_pan_pulse_beat");
    // The top of the pan, clear of the pointing hand, which moves by itself.
    test::Area top = test::Area::Of(*pointed->gameObject());
    top.min.y = top.max.y - (top.max.y - top.min.y) * 0.4f;
    EXPECT_GT(pictures.Changed(beat, top), 0.05) << "the pointed pan pulses";
    EXPECT_LT(pictures.Changed(beat, test::Area::Of(*other->gameObject())), 0.01)
        << "another pan stays still";
}
TEST_F(TutorialRenderTest, TheSkillLineSpeaksOverTheLevelUpChoice) {
    OpenTutorial();
    PassTo(Step_::Receive);
    // The guest's payment filled the bar: the level-up choice is open when the guest has gone.
    Managers::Game().ChangeSequence(GameManager::GameSequence::Levelup);
    Step();
    ASSERT_NE(Find("Popup_Select"), nullptr);
    StepSeconds(3);  // the choices turn over
    pictures.Draw("tutorial_skill_choice");
    const test::Kept choice = pictures.Keep();
    Tutorial().Pass();
    ASSERT_EQ(Current(), Step_::Skill);
    StepSeconds(1.1f);
    pictures.Draw("tutorial_skill");
    // The speaker's skill line is written on the cream panel over the choice, which stays open
    // above it.
    ASSERT_NE(Panel(), nullptr);
    const test::Area panel = test::Area::Of(*Find("Text_Script"));
    EXPECT_GT(pictures.Changed(choice, panel), 0.02) << "the skill line is on top";
    EXPECT_GT(pictures.Mean(panel).Brightness(), 560) << "on the cream panel, not under the dim";
    EXPECT_LT(pictures.Changed(choice, test::Area::Around({0, 500}, {900, 300})), 0.01)
        << "the choice above the panel is unchanged";
}

TEST_F(TutorialRenderTest, TheReceiptLineSpeaksOverTheDaysReceipt) {
    OpenTutorial();
    PassTo(Step_::OpenTime);
    ASSERT_TRUE(StepUntil([this] { return Find("Popup_Receipt") != nullptr; }, 8));
    StepSeconds(6);  // the receipt reveals its rows
    pictures.Draw("tutorial_receipt_open");
    const test::Kept open = pictures.Keep();
    ReadLine();
    ASSERT_EQ(Current(), Step_::Receipt);
    StepSeconds(1.1f);
    pictures.Draw("tutorial_receipt");
    // A new line is written on the panel, over a receipt that stays as it was.
    ASSERT_NE(Panel(), nullptr);
    const test::Area line = test::Area::Of(*Find("Text_Script"));
    EXPECT_GT(pictures.Changed(open, line), 0.01) << "the receipt line replaced the closing one";
    EXPECT_GT(pictures.Mean(line).Brightness(), 560);
    EXPECT_LT(pictures.Changed(open, test::Area::Around({0, 300}, {600, 400})), 0.01)
        << "the receipt's rows are unchanged";
}

TEST_F(TutorialRenderTest, TheGuestStepsPointAtTheGuestAndItsGiveButton) {
    titleData["CartExpMaxDefault"] = "1000";
    OpenTutorial();
    PassTo(Step_::Shelf);
    Managers::Game().InputCreate(Define::BurnState::GOOD, 12);
    ReadLine();  // the guest comes
    PassTo(Step_::Zone);
    tutorialScreen->SetScrollView(1);  // where the AreaButton step has taken the player
    PassTo(Step_::Order);
    GuestController* guest = Managers::Guest().activeGuest.front();
    ASSERT_TRUE(StepUntil([&] { return guest->GetState() == GuestController::State::IDLE; }, 5));
    StepSeconds(1.1f);
    pictures.Draw("tutorial_guest_order");

    // Its patience bar pulses once the line is read.
    ASSERT_NE(guest->guestUI(), nullptr);
    engine::GameObject* patience = Util::FindChild(guest->guestUI()->gameObject(), "Slider_Patient", true);
    ASSERT_NE(patience, nullptr);
    ReadLine();
    StepSeconds(0.4f);
    pictures.Draw("tutorial_guest_pulse");
    test::Kept beat = pictures.Keep();
    StepSeconds(0.05f);
    pictures.Draw("tutorial_guest_pulse_beat");
    EXPECT_GT(pictures.Changed(beat, test::Area::Of(*patience)), 0.05) << "the patience bar pulses";

    auto* box = guest->gameObject()->GetComponent<engine::BoxCollider2D>();
    TapAt(guest->transform()->LocalToRoot().Apply(box->offset() * engine::kPixelsPerUnit));
    ReadLine();  // Receive
    StepSeconds(0.4f);
    engine::GameObject* give = Util::FindChild(guest->guestUI()->gameObject(), "Btn_Give", true);
    ASSERT_NE(give, nullptr);
    pictures.Draw("tutorial_guest_give");
    beat = pictures.Keep();
    StepSeconds(0.05f);
    pictures.Draw("tutorial_guest_give_beat");
    EXPECT_GT(pictures.Changed(beat, test::Area::Of(*give)), 0.05) << "the give button pulses";
}
