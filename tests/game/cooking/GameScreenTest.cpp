#include <gtest/gtest.h>

#include "engine/physics/BoxCollider2D.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/cooking/ShelfCarpcake.h"
#include "game/data/Labels.h"
#include "tests/game/cooking/GameScreenFixture.h"

using BurnState = BurnManager::BurnState;

class GameScreenTest : public GameScreenFixture {};

TEST_F(GameScreenTest, ThePlayerBakesOnePastryOnTheGameScreenByTouch) {
    // Both entries have to be set before OpenDay, which is where the map is parsed.
    titleData["HeatDefault"] = "1";
    titleData["HeatPerSecond"] = "0";
    OpenDay();
    ShowGrill();
    // Drops what the opening and the view change may have played, so that the list compared below
    // holds just this pastry's sounds.
    sounds.clear();
    TouchPan(0);
    ASSERT_TRUE(HasPastry(0)) << "the touch did not reach the pan: something over the grill takes touches";
    TouchPan(0);
    TouchPan(0);
    StepSeconds(0.5f);
    ASSERT_EQ(Burn(0)->State(), BurnState::VLOW);
    // At most 1920 frames, or 30 seconds. The assert after the loop tells a reached state from a
    // spent limit.
    for (int f = 0; f < 64 * 30 && Burn(0)->State() != BurnState::LOW; ++f) {
        Step();
    }
    ASSERT_EQ(Burn(0)->State(), BurnState::LOW);
    TouchPan(0);
    // The pastry needs this half second to fly; only then is it in the bag.
    StepSeconds(0.5f);
    EXPECT_EQ(sounds, (std::vector<std::string>{"SFX/InputDough", "SFX/InputDough", "SFX/PanRotate",
                                                "SFX/Grilled", "SFX/PickBurn"}));
    ASSERT_EQ(Managers::Game().burnBag.size(), 1u);
    EXPECT_EQ(Managers::Game().burnBag.front()->GetBurnState(), BurnState::LOW);
    EXPECT_EQ(screen->GetBurnShelf()->childCount(), 1);
    EXPECT_EQ(TheRoof().GetText(Roof::Texts::Text_BurnCount)->text(), "1");
}

TEST_F(GameScreenTest, EveryPanOfTheScreenTakesDoughByTouch) {
    OpenDay();
    ShowGrill();
    for (int i = 0; i < 12; ++i) {
        TouchPan(i);
        EXPECT_TRUE(HasPastry(i)) << "pan " << i;
    }
}

TEST_F(GameScreenTest, ATouchUnderAnOpenPopupDoesNothing) {
    OpenDay();
    ShowGrill();
    ASSERT_TRUE(Tap("Btn_Table"));  // the price table opens over the grill
    Step();
    ASSERT_EQ(Managers::UI().popupCount(), 1);
    // It stops the clock; the grill would not take touches anyway, so make it run to see that the
    // popup itself keeps them off the pans.
    Managers::Game().ChangeSequence(GameManager::GameSequence::Open);
    // Pans 10 and 11 lie under the popup's exit button, which a touch there would press.
    for (int i = 0; i < 10; ++i) {
        TouchPan(i);
        EXPECT_FALSE(HasPastry(i)) << "pan " << i;
    }
    EXPECT_EQ(Managers::UI().popupCount(), 1);
}

TEST_F(GameScreenTest, SpecialButtonsServeAsManyPansAsTheirSkillsAllow) {
    OpenDay();
    ShowGrill();
    const int dough = static_cast<int>(
        Managers::Data().InGame_CartSkillData().at(InGame_CartSkillLabel::GodOfDough).plusPower);
    ASSERT_GT(dough, 0);
    Day().selectSkillDict[static_cast<int>(InGame_CartSkillLabel::GodOfDough)] = 1;
    Day().selectSkillDict[static_cast<int>(InGame_CartSkillLabel::GodOfTopping)] = 1;
    Day().selectSkillDict[static_cast<int>(InGame_CartSkillLabel::GodOfFlippers)] = 1;
    BaseArea& area = *screen->baseArea;
    area.ActiveSpecialButton(BaseArea::Dough);
    area.ActiveSpecialButton(BaseArea::Topping);
    area.ActiveSpecialButton(BaseArea::Pan);
    Step();

    TouchPan(1);  // the player has poured one pan by hand
    ASSERT_TRUE(Tap("Btn_Dough"));
    int withDough = 0;
    for (int i = 0; i < 12; ++i) {
        withDough += HasPastry(i) ? 1 : 0;
    }
    EXPECT_EQ(withDough, 1 + dough);
    EXPECT_TRUE(HasPastry(0));  // the empty pans are served in child order, skipping the poured one
    EXPECT_TRUE(HasPastry(dough));
    EXPECT_FALSE(HasPastry(dough + 1));

    ASSERT_TRUE(Tap("Btn_Topping"));
    int topped = 0;
    for (int i = 0; i < 12; ++i) {
        topped += ToppingShown(i) ? 1 : 0;
    }
    EXPECT_EQ(topped, std::min(withDough, dough));

    ASSERT_TRUE(Tap("Btn_Pan"));
    int turning = 0;
    for (int i = 0; i < 12; ++i) {
        turning += Pen(i)->state == PenController::State::ANIMATION ? 1 : 0;
    }
    EXPECT_EQ(turning, topped);
    ASSERT_GT(turning, 0);
    StepSeconds(0.5f);
    // Every pan the button turned bakes on from its first state; the others still hold dough.
    int baking = 0;
    for (int i = 0; i < 12; ++i) {
        if (HasPastry(i) && Burn(i)->State() != BurnState::DOUGH) {
            EXPECT_EQ(Burn(i)->State(), BurnState::VLOW) << "pan " << i;
            ++baking;
        }
    }
    EXPECT_EQ(baking, turning);
}
