#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/game/tutorial/TutorialFixture.h"
#include "tests/support/SoftwareScreen.h"

// The tutorial as the player sees it, drawn by the software renderer (BUNGEO_SCREENSHOT_DIR writes
// the pictures).
namespace {

class TutorialRenderTest : public TutorialFixture {
protected:
    void SetUp() override {
        TutorialFixture::SetUp();
        std::string error;
        ASSERT_TRUE(screenshots.emplace().Open(error)) << error;
    }
    void TearDown() override {
        screenshots.reset();
        TutorialFixture::TearDown();
    }

    std::optional<test::SoftwareScreen> screenshots;
};

}  // namespace

TEST_F(TutorialRenderTest, TheSpeakerTypesHisLinesOnACreamPanel) {
    OpenTutorial();
    StepSeconds(1.1f);
    ASSERT_TRUE(screenshots->Draw("tutorial_welcome"));
    // The panel is cream under its dark text, low on the screen.
    EXPECT_GT(screenshots->BrightnessAt(900, 1600), 660);

    PassTo(Step_::Fire);
    StepSeconds(1.1f);
    ASSERT_TRUE(screenshots->Draw("tutorial_fire_table"));
}

TEST_F(TutorialRenderTest, ThePanThatTheDoughLinePointsAtPulses) {
    OpenTutorial();
    PassTo(Step_::Dough);
    ReadLine();
    StepSeconds(0.3f);
    ASSERT_TRUE(screenshots->Draw("tutorial_pan_pulse"));
}
