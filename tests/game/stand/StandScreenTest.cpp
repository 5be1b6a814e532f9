/*
 * Steps the game screen frame by frame and checks that the stand's update keeps the day's numbers
 * and the widgets that show them in agreement. Heat falls steadily and is read back from the gas
 * slider; experience is set on the day, and raising isExpUpper makes the roof's bar chase it and
 * level the stall up when full. Title data is replaced before OpenDay, so that the opening day
 * already finds it.
 */
#include <gtest/gtest.h>

#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/stand/CartManager.h"
#include "tests/game/cooking/GameScreenFixture.h"

/// The stand update against the game screen's own heat slider and experience bar.
class StandScreenTest : public GameScreenFixture {};

TEST_F(StandScreenTest, HeatCoolsOnTheSliderUntilItsMinimum) {
    titleData["HeatDefault"] = "0.5";
    titleData["HeatPerSecond"] = "0.1";
    // The fire god comes with every day and keeps the heat above a floor; without its power the
    // heat goes down to the slider's minimum.
    titleData["GodOfFire"] = "27,1.0,불의 신,화력 최저값 +{0}%,붕신의 가호.,1,0,0";
    OpenDay();
    GameManager& game = Managers::Game();
    ASSERT_FLOAT_EQ(game.cartHeatLimit(), 0);
    const float start = game.cartHeat();
    ASSERT_LT(start, 0.5f);  // the frames of the opening have cooled it already
    ASSERT_GT(start, 0.49f);
    StepSeconds(1);
    EXPECT_NEAR(game.cartHeat(), start - 0.1f, 1e-4f);
    auto* slider = screen->baseArea->GetSlider(BaseArea::Sliders::Slider_Gas);
    EXPECT_FLOAT_EQ(slider->value(), game.cartHeat());

    // At 0.1 a second the eleven seconds so far would take 1.1 off a start below 0.5, so the value
    // reached can only be the floor.
    StepSeconds(10);
    EXPECT_FLOAT_EQ(game.cartHeat(), screen->baseArea->GetHeatMinValue());
    StepSeconds(1);
    EXPECT_FLOAT_EQ(game.cartHeat(), 0.01f);
}

TEST_F(StandScreenTest, TheExperienceBarLevelsTheStallUpOnceFull) {
    OpenDay();
    const float upper = Managers::Game().GetBaseStat(InGame_BaseLabel::CartExpMaxUpperDefault);
    // 120 points against a maximum of 100 pay for one level and carry 20 over to the next.
    Day().SetCartExp(120);
    Day().SetCartExpMax(100);
    const int level = Day().cartLv;
    Managers::Cart().isExpUpper = true;
    StepSeconds(1);
    EXPECT_EQ(Managers::Game().sequence(), GameManager::GameSequence::Levelup);
    EXPECT_FLOAT_EQ(Day().cartExp, 20);
    EXPECT_EQ(TheRoof().GetExpValue(), 0);
    EXPECT_EQ(Day().cartLv, level + 1);
    EXPECT_EQ(TheRoof().GetText(Roof::Texts::Text_Level)->text(), "Lv." + std::to_string(level + 1));
    EXPECT_EQ(Day().cartExpMax, static_cast<float>(static_cast<int>(100 + upper)));
    EXPECT_EQ(popups, (std::vector<std::string>{"Popup_Select"}));
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "SFX/CartLevelUp"), 1);

    Day().SetSelectCount(0);
    Managers::Game().ChangeSequence(GameManager::GameSequence::Open);  // the pick
    StepSeconds(2);
    const float target = 20 / Day().cartExpMax;
    EXPECT_FALSE(Managers::Cart().isExpUpper);
    EXPECT_LE(TheRoof().GetExpValue(), target);
    EXPECT_GE(TheRoof().GetExpValue(), target - 0.05f);
}

TEST_F(StandScreenTest, TheExperienceBarStopsWithinAStepBelowItsTarget) {
    OpenDay();
    Day().SetCartExp(50);
    Day().SetCartExpMax(100);
    TheRoof().SetExpValue(0.46f);
    Managers::Cart().isExpUpper = true;
    // The gap to 50 / 100 is 0.04, and a frame closes ten times its own length of it: at 0.02 s
    // that is a fifth, to 0.468. The chase then ends short of the target.
    Step();
    const float moved = 0.46f + (0.5f - 0.46f) * 10 * step();
    EXPECT_NEAR(TheRoof().GetExpValue(), moved, 1e-6f);
    EXPECT_FALSE(Managers::Cart().isExpUpper);
    Step(5);
    EXPECT_NEAR(TheRoof().GetExpValue(), moved, 1e-6f);
}
