/*
 * Follows pans through their cycle on the screen built by GrillFixture: dough, topping, flip,
 * baking, taking off and the flight to the shelf. A test sets its title data first, calls
 * StartDay, which parses it, and then touches pans and steps frames. The turn takes half a second
 * of real time, while baking and the flight to the shelf run on game time. The recorded sounds,
 * the game's bag and the shelf are the evidence. Chances are 0 unless a test raises them, so
 * results do not depend on luck.
 */
#include <gtest/gtest.h>

#include "engine/physics/BoxCollider2D.h"
#include "engine/resource/Sprite.h"
#include "engine/time/Time.h"
#include "engine/ui/Text.h"
#include "game/present/SpriteManager.h"
#include "game/state/Managers.h"
#include "tests/game/cooking/GrillFixture.h"

using BurnState = BurnManager::BurnState;
using Sequence = GameManager::GameSequence;

namespace {

// The enum value is used directly as the index into the "Pan" sprites, so the two orders have to
// match.
const engine::Sprite* PanSprite(PenController::SpriteState s) {
    return Managers::Sprite().Get("Pan", static_cast<int>(s));
}

}  // namespace

class GrillCycleTest : public GrillFixture {};

TEST_F(GrillCycleTest, FourTouchesPourToppingFlipAndTakeOffWithTheirSounds) {
    StartDay();
    const int pan = 4;  // a centre pan
    PenController* pen = Pen(pan);
    BurnController* burn = Burn(pan);

    TouchPan(pan);
    EXPECT_TRUE(burn->gameObject()->activeSelf());
    EXPECT_EQ(StateOf(pan), BurnState::DOUGH);
    // The touch target moves on with each step: the pan's box goes off once there is dough, then
    // the pastry's once there is topping, then the topping's once the flip starts. A box left on
    // would let a touch repeat an earlier step.
    EXPECT_FALSE(pen->penHitbox->enabled());
    EXPECT_EQ(burn->burnRender->sprite(), Managers::Sprite().Get("Burns", 0));

    TouchPan(pan);
    EXPECT_TRUE(Topping(pan)->gameObject()->activeSelf());
    EXPECT_FALSE(burn->burnHitbox->enabled());

    TouchPan(pan);  // the topping: the flip starts
    EXPECT_EQ(pen->state, PenController::State::ANIMATION);
    EXPECT_FALSE(Topping(pan)->toppingHitbox->enabled());
    // Exactly 16 frames, half of the turn. The switch from dough to pastry happens here, not at
    // the end.
    StepSeconds(0.25f);
    // Half way: the pastry is made, turned head right, and the pan shows its turned mould.
    EXPECT_EQ(StateOf(pan), BurnState::VLOW);
    EXPECT_FALSE(Topping(pan)->gameObject()->activeSelf());
    EXPECT_TRUE(burn->burnHitbox->enabled());
    EXPECT_EQ(burn->transform()->localEulerAngles(), engine::Vector3(0, 0, -90));
    EXPECT_EQ(pen->penRender->sprite(), PanSprite(PenController::SpriteState::TURN));
    EXPECT_EQ(pen->state, PenController::State::ANIMATION);
    StepSeconds(0.25f);
    EXPECT_EQ(pen->state, PenController::State::IDLE);
    EXPECT_EQ(pen->transform()->localEulerAngles(), engine::Vector3(0, 0, 0));

    ASSERT_TRUE(BakeUntil(pan, BurnState::LOW));
    TouchPan(pan);
    // Taking off resets all that the cycle changed: boxes, sprite, rotation, topping and bake
    // time. Anything left over would show up in the next pastry from this pan.
    EXPECT_FALSE(burn->gameObject()->activeSelf());
    EXPECT_TRUE(pen->penHitbox->enabled());
    EXPECT_EQ(pen->penRender->sprite(), PanSprite(PenController::SpriteState::IDLE));
    EXPECT_EQ(burn->transform()->localEulerAngles(), engine::Vector3(0, 0, 0));
    EXPECT_FALSE(Topping(pan)->gameObject()->activeSelf());
    EXPECT_EQ(burn->burnTime, 0);

    EXPECT_EQ(sounds, (std::vector<std::string>{"SFX/InputDough", "SFX/InputDough", "SFX/PanRotate",
                                                "SFX/Grilled", "SFX/PickBurn"}));

    // The pastry flies for half a second of game time, then lands on the shelf.
    EXPECT_EQ(ShelfCount(), 0);
    StepSeconds(0.5f);
    EXPECT_EQ(ShelfStates(), (std::vector<BurnState>{BurnState::LOW}));
    // The fixture starts this at -1, so the value also proves that the count was refreshed.
    EXPECT_EQ(shownCount, 1);
    EXPECT_EQ(burnShelf->childCount(), 1);
}

TEST_F(GrillCycleTest, TheEmptyPanTakesDoughAgain) {
    StartDay();
    FlipPan(0);
    TouchPan(0);  // taken off as VLOW
    StepSeconds(0.5f);
    EXPECT_EQ(ShelfStates(), (std::vector<BurnState>{BurnState::VLOW}));
    // Price takes the number after the first comma of the title data entry; "0,2,0,3" would give
    // 2.
    EXPECT_EQ(Managers::Game().OutputBag(1), Price("Burn_Vlow"));
    TouchPan(0);
    EXPECT_EQ(StateOf(0), BurnState::DOUGH);
}

struct BakeTiming {
    const char* name;
    const char* bonus;
    // Bake time, in seconds, at which each of these states begins.
    float changes[4];  // LOW, GOOD, BURNT, VBURNT
    // Bake time at which counting stops.
    float end;
};

class BakeTimingTest : public GrillFixture, public ::testing::WithParamInterface<BakeTiming> {};

TEST_P(BakeTimingTest, StatesChangeWhenTheBakeTimeLeavesEachWindow) {
    const BakeTiming& c = GetParam();
    // The last two numbers are the window's start and end: "1,5,3,6" is LOW from 3 to 6. The
    // windows join without gaps, and the bonus shifts every limit, so with "1" LOW starts at 4 and
    // the time ends at 16.
    titleData["Burn_Vlow"] = "0,2,0,3";
    titleData["Burn_Low"] = "1,5,3,6";
    titleData["Burn_Good"] = "2,10,6,9";
    titleData["Burn_Burnt"] = "3,3,9,12";
    titleData["Burn_Vburnt"] = "4,1,12,15";
    titleData["BurnTimeBonus"] = c.bonus;
    StartDay();
    const int corner = 0;  // no pan factor, full heat: one second of bake time per second
    ASSERT_EQ(Pen(corner)->penValue, 0);
    ASSERT_EQ(Managers::Game().cartHeat(), 1);
    FlipPan(corner);
    ASSERT_EQ(StateOf(corner), BurnState::VLOW);

    const BurnState next[] = {BurnState::LOW, BurnState::GOOD, BurnState::BURNT, BurnState::VBURNT};
    for (int k = 0; k < 4; ++k) {
        ASSERT_TRUE(BakeUntil(corner, next[k]));
        const float at = Burn(corner)->burnTime;
        // A state changes on the first frame at or past its limit, so the time may overshoot by
        // less than one step. For LOW without bonus that is from 3 up to, but not including,
        // 3.015625.
        EXPECT_GE(at, c.changes[k]) << "into state " << k + 2;
        EXPECT_LT(at, c.changes[k] + step()) << "into state " << k + 2;
    }
    // The last window is 3 seconds long, so 4 seconds run past its end; the time has to stop there
    // instead of growing.
    StepSeconds(4);
    EXPECT_EQ(StateOf(corner), BurnState::VBURNT);
    EXPECT_GE(Burn(corner)->burnTime, c.end);
    EXPECT_LT(Burn(corner)->burnTime, c.end + step());
    // One sound for each of the four changes; reaching VLOW by the flip plays none.
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "SFX/Grilled"), 4);
}

// The names become part of the test names, which allow no signs, hence words instead of "+1" and
// "-1".
INSTANTIATE_TEST_SUITE_P(Bonus, BakeTimingTest,
                         ::testing::Values(BakeTiming{"none", "0", {3, 6, 9, 12}, 15},
                                           BakeTiming{"plusOne", "1", {4, 7, 10, 13}, 16},
                                           BakeTiming{"minusOne", "-1", {2, 5, 8, 11}, 14}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GrillCycleTest, PanFactorAndHeatSetTheBakeSpeed) {
    titleData["PenValue"] = "0.5";
    StartDay();
    Managers::Game().SetCartHeat(0.5f);
    FlipPan(0);  // corner: (1 + 0) × 0.5
    FlipPan(4);  // centre: (1 + 2 × 0.5) × 0.5
    // Pan 0 has already baked while pan 4 was being flipped, so only differences from here on can
    // be compared.
    const float before0 = Burn(0)->burnTime;
    const float before4 = Burn(4)->burnTime;
    StepSeconds(1);
    EXPECT_NEAR(Burn(0)->burnTime - before0, 0.5f, 1e-4f);
    EXPECT_NEAR(Burn(4)->burnTime - before4, 1.0f, 1e-4f);

    Managers::Game().SetCartHeat(0.01f);  // the lowest heat: a corner pan bakes 100 times slower
    const float slow = Burn(0)->burnTime;
    StepSeconds(1);
    // 0.01 has no exact binary form, so the sum over 64 frames rounds and needs a tolerance.
    EXPECT_NEAR(Burn(0)->burnTime - slow, 0.01f, 1e-5f);
}

TEST_F(GrillCycleTest, APausedDayStopsBakingButATurningPanFinishesItsTurn) {
    StartDay();
    // Pan 1 is already baking when the pause comes, pan 2 is only at the start of its turn.
    FlipPan(1);
    TouchPan(2);
    TouchPan(2);
    TouchPan(2);  // pan 2 starts turning
    Managers::Game().ChangeSequence(Sequence::Pause);
    ASSERT_EQ(engine::Time::timeScale(), 0);
    const float baked = Burn(1)->burnTime;
    StepSeconds(1);
    EXPECT_EQ(Burn(1)->burnTime, baked);
    EXPECT_EQ(Pen(2)->state, PenController::State::IDLE);  // the turn runs on real time
    EXPECT_EQ(StateOf(2), BurnState::VLOW);
    // The flip made it VLOW during the pause, but no game time has passed for it to bake.
    EXPECT_EQ(Burn(2)->burnTime, 0);

    Managers::Game().ChangeSequence(Sequence::Open);
    StepSeconds(1);
    EXPECT_GT(Burn(1)->burnTime, baked);
    EXPECT_GT(Burn(2)->burnTime, 0);
}

TEST_F(GrillCycleTest, TouchesOnATurningPanAreIgnored) {
    StartDay();
    TouchPan(3);
    TouchPan(3);
    TouchPan(3);
    StepSeconds(0.3f);  // past half way: the pastry's touch box is on, the pan still turns
    ASSERT_EQ(Pen(3)->state, PenController::State::ANIMATION);
    // The pastry's box would accept this touch; only the pan's ANIMATION state keeps the pastry
    // from being taken off in the middle of the turn.
    TouchPan(3);
    EXPECT_TRUE(Burn(3)->gameObject()->activeSelf());
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "SFX/PickBurn"), 0);
}

TEST_F(GrillCycleTest, DoubleChanceOfAHundredPutsTwoPastriesOnTheShelf) {
    titleData["BurnDouble"] = "100";
    StartDay();
    FlipPan(5);
    TouchPan(5);
    engine::GameObject* mini = PanObject(5)->Find("Text_Mini");
    EXPECT_TRUE(mini->activeSelf());
    // Neither pastry counts before it has landed.
    EXPECT_EQ(ShelfCount(), 0);
    StepSeconds(0.5f);
    EXPECT_EQ(ShelfStates(), (std::vector<BurnState>{BurnState::VLOW, BurnState::VLOW}));
    EXPECT_EQ(shownCount, 2);
    EXPECT_FALSE(mini->activeSelf());  // the notice rose and went
    EXPECT_EQ(mini->transform()->anchoredPosition(), engine::Vector2(0, 120));
}

TEST_F(GrillCycleTest, SuccessAboveAHundredTakesEveryFlippedPastryOffAtOnce) {
    titleData["BurnSuccess"] = "101";
    titleData["BurnExcellent"] = "50";
    StartDay();
    // Three touches for each pan and no fourth: the end of the turn has to take the pastry off by
    // itself.
    for (int pan : {0, 6, 11}) {
        TouchPan(pan);
        TouchPan(pan);
        TouchPan(pan);
    }
    StepSeconds(0.5f);
    for (int pan : {0, 6, 11}) {
        EXPECT_FALSE(Burn(pan)->gameObject()->activeSelf());
        EXPECT_TRUE(PanObject(pan)->Find("Text_Super")->activeSelf());
        EXPECT_TRUE(Pen(pan)->penHitbox->enabled());
    }
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "SFX/PickBurn"), 3);
    // The turn's half second is over; this one is for the flight.
    StepSeconds(0.5f);
    // Checked before the loop, which would pass on an empty shelf without testing anything.
    ASSERT_EQ(ShelfCount(), 3);
    for (BurnState s : ShelfStates()) {
        // The excellent chance of 50 leaves the outcome of each pastry open, so both grades are
        // right.
        EXPECT_TRUE(s == BurnState::GOOD || s == BurnState::EXCELLENT);
    }
}

TEST_F(GrillCycleTest, AnExcellentPastryFliesAtItsOwnSizeAndShowsItsShelfIcon) {
    titleData["BurnSuccess"] = "101";
    // Above a hundred as well, so that the grade is certain and the sprites can be compared.
    titleData["BurnExcellent"] = "101";
    StartDay();
    TouchPan(7);
    TouchPan(7);
    TouchPan(7);
    StepSeconds(0.5f);
    BurnCreator* creator = Managers::Burn().creator;
    // A flying pastry is a child of the creator, so with one child GetChild(0) has to be it.
    ASSERT_EQ(creator->transform()->childCount(), 1);
    engine::RectTransform* flying = creator->transform()->GetChild(0);
    EXPECT_EQ(flying->sizeDelta(), engine::Vector2(146, 189));
    auto* image = flying->gameObject()->GetComponent<engine::Image>();
    EXPECT_EQ(image->sprite(), Managers::Sprite().Get("Burns", 6));
    const int before = ShelfCount();
    StepSeconds(0.5f);
    EXPECT_EQ(ShelfCount(), before + 1);
    auto* icon =
        burnShelf->transform()->GetChild(0)->Find("Img_Icon")->gameObject()->GetComponent<engine::Image>();
    // The two sprite sets number this grade differently, 6 in "Burns" and 5 in "Icon_Shelf", so
    // one index cannot be used for the other.
    EXPECT_EQ(icon->sprite(), Managers::Sprite().Get("Icon_Shelf", 5));
    // The icon takes its sprite's own size; a fixed size would stretch it.
    EXPECT_EQ(icon->transform()->sizeDelta(), icon->sprite()->size());
}
