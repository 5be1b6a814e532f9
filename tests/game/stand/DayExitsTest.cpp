/*
 * Opens a day, presses the pause and its buttons, and checks what the player sees along with the
 * game's sequence and time scale. Tests shape the day by writing straight into its record, before
 * the pause opens or while it is up, and then let a button press act on it. The list of skills
 * holds one box per skill whose child index is the skill's number, so boxes are counted and
 * fetched by index.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/time/Time.h"
#include "engine/ui/Text.h"
#include "game/views/popups/Popup_Pause.h"
#include "tests/game/guests/GuestFixture.h"

// The pause and its check-out on the real game screen, pressed as the player presses them.
class DayExitsTest : public GuestFixture {
protected:
    engine::GameObject* SkillList() { return Find("SkillList"); }
    // Counts boxes by their own active flag, since all of them exist whether shown or not. The
    // pause has to be open, because the list is used without a null check.
    int ShownBoxes() {
        int n = 0;
        for (int i = 0; i < SkillList()->childCount(); ++i) {
            n += SkillList()->GetChild(i)->activeSelf() ? 1 : 0;
        }
        return n;
    }
    /// The day as if no cart skill had been granted or picked yet.
    void NoSkills() {
        // Levels are set to 0 and the entries kept, so the record still has its keys.
        for (auto& [label, level] : Day().selectSkillDict) {
            level = 0;
        }
    }
    std::string SkillNameText() { return Find("Text_SkillName")->GetComponent<engine::Text>()->text(); }
};

TEST_F(DayExitsTest, ThePauseStopsTheDayAndListsNoSkillBeforeAnyIsTaken) {
    OpenGuestDay();
    NoSkills();
    // Counted before the tap, because opening the day may already have played this sound; the
    // check is for exactly one more.
    const auto clicks = std::count(sounds.begin(), sounds.end(), "SFX/NormalButtonDown");
    ASSERT_TRUE(Tap("Btn_Pause"));
    EXPECT_EQ(Managers::Game().sequence(), GameManager::GameSequence::Pause);
    EXPECT_EQ(engine::Time::timeScale(), 0);
    ASSERT_NE(SkillList(), nullptr);
    EXPECT_EQ(SkillList()->childCount(), 45) << "one box for every cart skill";
    EXPECT_EQ(ShownBoxes(), 0);
    EXPECT_EQ(SkillNameText(), "");
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "SFX/NormalButtonDown"), clicks + 1);
}

TEST_F(DayExitsTest, ThePauseShowsTheSkillsTakenAndNamesTheOneTapped) {
    OpenGuestDay();
    NoSkills();
    // Two skills far apart in number show that a box is matched by its index and not by how many
    // skills were taken.
    Day().selectSkillDict[4] = 2;
    Day().selectSkillDict[30] = 1;
    Day().burnGold = 12345;
    ASSERT_TRUE(Tap("Btn_Pause"));
    StepSeconds(0.3f);
    EXPECT_EQ(ShownBoxes(), 2);
    EXPECT_TRUE(SkillList()->GetChild(4)->activeSelf());
    EXPECT_TRUE(SkillList()->GetChild(30)->activeSelf());
    const auto& skills = Managers::Data().InGame_CartSkillData();
    const CartSkill& four = skills.at(static_cast<InGame_CartSkillLabel>(4));
    EXPECT_EQ(SkillList()->GetChild(4)->Find("Text_Level")->GetComponent<engine::Text>()->text(),
              "Lv.2 / " + std::to_string(four.maxLevel));
    // Searched beneath the popup, so a text of the same name elsewhere on the screen cannot
    // answer.
    EXPECT_EQ(Find("Popup_Pause")->FindDeep("Text_BurnGold")->GetComponent<engine::Text>()->text(), "12,345");

    // Tapping a second box afterwards proves that the name is replaced and not just filled in
    // once.
    TapAt(CanvasCentre(*SkillList()->GetChild(30)));
    EXPECT_EQ(SkillNameText(), skills.at(static_cast<InGame_CartSkillLabel>(30)).name_ko);
    TapAt(CanvasCentre(*SkillList()->GetChild(4)));
    EXPECT_EQ(SkillNameText(), four.name_ko);
}

TEST_F(DayExitsTest, ResumingReopensTheDayAndAPendingLevelUpOpensItsSelection) {
    OpenGuestDay();
    ASSERT_TRUE(Tap("Btn_Pause"));
    ASSERT_TRUE(Tap("Btn_Exit"));
    EXPECT_EQ(Managers::Game().sequence(), GameManager::GameSequence::Open);
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_EQ(Find("Popup_Pause"), nullptr);
    // Empty after a pause has opened and closed, so the entry expected further down can only come
    // from the level-up.
    EXPECT_TRUE(popups.empty());

    ASSERT_TRUE(Tap("Btn_Pause"));
    // Set while the day is paused, so it is the resume that finds it and goes to Levelup where the
    // first resume went to Open.
    Day().selectCount = 1;  // a level-up came due
    ASSERT_TRUE(Tap("Btn_Exit"));
    EXPECT_EQ(Managers::Game().sequence(), GameManager::GameSequence::Levelup);
    EXPECT_EQ(popups, (std::vector<std::string>{"Popup_Select"}));
    EXPECT_EQ(Find("Popup_Pause"), nullptr) << "the pause closed before the selection opened over it";
}

TEST_F(DayExitsTest, CheckOutAsksFirstAndNoGoesBackToThePause) {
    OpenGuestDay();
    ASSERT_TRUE(Tap("Btn_Pause"));
    ASSERT_TRUE(Tap("Btn_Menu"));
    ASSERT_NE(Find("Popup_CheckOut"), nullptr);
    // The question lies over the pause, and No takes away only the question: the day stays paused.
    ASSERT_TRUE(Tap("Btn_No"));
    EXPECT_EQ(Find("Popup_CheckOut"), nullptr);
    EXPECT_NE(Find("Popup_Pause"), nullptr);
    EXPECT_EQ(Managers::Game().sequence(), GameManager::GameSequence::Pause);
}
