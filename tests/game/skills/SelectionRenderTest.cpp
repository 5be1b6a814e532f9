// The level-up selection drawn by the software renderer at the reference size: mid-reveal and with
// a box chosen. With BUNGEO_SCREENSHOT_DIR set, the pictures are written there as PNG.

#include <gtest/gtest.h>

#include <vector>

#include "engine/time/Time.h"
#include "engine/ui/Text.h"
#include "game/present/lang/Strings.h"
#include "game/present/lang/TitleText.h"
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

// In English the box's skill speaks the English table's words, not the service's Korean row.
TEST_F(SelectionRenderTest, AChosenBoxShowsItsSkillInThePlayersLanguage) {
    strings::SetLanguage(Language::English);
    Popup_Select* popup = OpenSelection();
    ASSERT_NE(popup, nullptr);
    h.StepSeconds(2.1f);
    h.TapAt(test::Harness::CanvasCentre(*popup->Boxes()[1]->gameObject()));
    h.Step();
    screen.Draw("levelup_chosen_en");
    const CartSkill* skill = popup->Boxes()[1]->GetSkill();
    ASSERT_NE(skill, nullptr);
    const std::string key =
        title_text::Key(Labels::Name(static_cast<InGame_CartSkillLabel>(skill->index)), "name");
    ASSERT_NE(strings::Find(Language::English, key), nullptr) << key;
    EXPECT_EQ(popup->GetText(Popup_Select::Texts::Text_SelectName)->text(),
              *strings::Find(Language::English, key));
    EXPECT_NE(popup->GetText(Popup_Select::Texts::Text_SelectName)->text(), skill->name_ko);
}

}  // namespace

namespace {

// The pause popup lists the cart skills taken today with their icons and levels: the god skills of
// every day and a few picks.
TEST_F(SelectionRenderTest, ThePauseListsTheSkillsTaken) {
    StartDay();
    SaveData& day = *Managers::Game().SaveData();
    for (int label : {2, 7, 12, 30, 44}) {
        day.selectSkillDict[label] = 1 + label % 3;
    }
    ASSERT_TRUE(h.Tap("Btn_Pause"));
    h.StepSeconds(0.4f);
    engine::GameObject* list = h.Find("SkillList");
    ASSERT_NE(list, nullptr);
    int shown = 0;
    for (int k = 0; k < list->childCount(); ++k) {
        shown += list->GetChild(k)->activeSelf() ? 1 : 0;
    }
    EXPECT_EQ(shown, 9);  // four god skills and five picks
    h.TapAt(test::Harness::CanvasCentre(*list->GetChild(7)));
    h.Step();
    screen.Draw("pause_skills");
}

}  // namespace
