#include <gtest/gtest.h>

#include "engine/physics/BoxCollider2D.h"
#include "engine/ui/Button.h"
#include "game/guests/GuestController.h"
#include "game/guests/GuestManager.h"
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
    StepSeconds(1.1f);
    pictures.Draw("tutorial_welcome");
    // The panel is cream under its dark text, low on the screen.
    EXPECT_GT(pictures.At({360, -640}).Brightness(), 660);

    PassTo(Step_::Fire);
    StepSeconds(1.1f);
    pictures.Draw("tutorial_fire_table");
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
    pictures.Draw("tutorial_pan_pulse");
}

TEST_F(TutorialRenderTest, TheSkillLineSpeaksOverTheLevelUpChoice) {
    OpenTutorial();
    PassTo(Step_::Receive);
    // The guest's payment filled the bar: the level-up choice is open when the guest has gone.
    Managers::Game().ChangeSequence(GameManager::GameSequence::Levelup);
    Step();
    ASSERT_NE(Find("Popup_Select"), nullptr);
    Tutorial().Pass();
    ASSERT_EQ(Current(), Step_::Skill);
    StepSeconds(3);  // the choices turn over
    pictures.Draw("tutorial_skill");
}

TEST_F(TutorialRenderTest, TheReceiptLineSpeaksOverTheDaysReceipt) {
    OpenTutorial();
    PassTo(Step_::OpenTime);
    ASSERT_TRUE(StepUntil([this] { return Find("Popup_Receipt") != nullptr; }, 8));
    StepSeconds(6);  // the receipt reveals its rows
    ReadLine();
    ASSERT_EQ(Current(), Step_::Receipt);
    StepSeconds(1.1f);
    pictures.Draw("tutorial_receipt");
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

    ReadLine();
    StepSeconds(0.4f);
    pictures.Draw("tutorial_guest_pulse");
    auto* box = guest->gameObject()->GetComponent<engine::BoxCollider2D>();
    TapAt(guest->transform()->LocalToRoot().Apply(box->offset() * engine::kPixelsPerUnit));
    ReadLine();  // Receive
    StepSeconds(0.4f);
    pictures.Draw("tutorial_guest_give");
}
