// The level-up selection drawn by the software renderer at the reference size: mid-reveal and with
// a box chosen. With BUNGEO_SCREENSHOT_DIR set, the pictures are written there as PNG.

#include <gtest/gtest.h>

#include <vector>

#include "engine/time/Time.h"
#include "game/skills/SkillManager.h"
#include "game/views/popups/Popup_Select.h"
#include "game/views/popups/SelectBox.h"
#include "tests/game/screens/ScreensFixture.h"
#include "tests/support/ReferenceScreen.h"

namespace {

class SelectionRenderTest : public SceneTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(screen.Open("selection")); }
    void TearDown() override {
        engine::World::Get().Reset();
        screen.Close();
    }

    Popup_Select* OpenSelection() {
        StartDay();
        Managers::Game().SaveData()->pickCount = 1;
        Managers::Game().SaveData()->refreshCount = 1;
        Managers::Skill().skillTable.ReSeed(3);
        Managers::Game().ChangeSequence(GameManager::GameSequence::Levelup);
        h.Step();
        return dynamic_cast<Popup_Select*>(Managers::UI().TopPopup());
    }

    test::ReferenceScreen screen;
};

TEST_F(SelectionRenderTest, TheBoxesOpenOneAfterAnother) {
    Popup_Select* popup = OpenSelection();
    ASSERT_NE(popup, nullptr);
    h.StepSeconds(0.9f);
    screen.Draw("levelup_reveal");
    std::vector<SelectBox*> boxes = popup->Boxes();
    ASSERT_EQ(boxes.size(), 4u);
    // Near the top of each box: the first ones are open (the cream frame), the last still covered.
    auto top = [&](SelectBox* box) {
        return test::Harness::CanvasCentre(*box->gameObject()) + engine::Vector2{0, 40};
    };
    EXPECT_GT(screen.At(top(boxes[0])).Brightness(), 500);
    EXPECT_LT(screen.At(top(boxes[3])).Brightness(), 300);
}

TEST_F(SelectionRenderTest, AChosenBoxShowsItsDescription) {
    Popup_Select* popup = OpenSelection();
    ASSERT_NE(popup, nullptr);
    h.StepSeconds(2.1f);
    h.TapAt(test::Harness::CanvasCentre(*popup->Boxes()[1]->gameObject()));
    h.Step();
    screen.Draw("levelup_chosen");
    EXPECT_TRUE(popup->GetObject(Popup_Select::Objects::Body)->activeSelf());
}

}  // namespace
