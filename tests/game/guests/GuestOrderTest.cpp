/*
 * Drives guests through a day at the stall and checks what each ending books: gold, experience,
 * open time and the counts of served and lost guests. Tests that change the title data do so
 * before OpenGuestDay, so the day opens with those values. A guest is then brought into slot 0,
 * stepped until idle, and ended by the give button, by a direct call to Order or Attack, or by
 * running out of patience. Order size ties the checks together, since it sets the patience, the
 * pastries handed over and whether the give button is open.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/tween/Tweens.h"
#include "game/stand/CartManager.h"
#include "tests/game/guests/GuestFixture.h"

using State = GuestController::State;
using Grade = BurnManager::BurnState;

// Fixes the order size so that expected gold and patience can be worked out by hand; the
// parameterised suites below build on it.
class GuestOrderTest : public GuestFixture {
protected:
    /// Orders of exactly `n` pastries (the stall is at level 1).
    void OrdersOf(int n) {
        // The upper bound is left out of the draw, so n = 2 gives the range [2, 3) and every order
        // is 2.
        titleData["OrderMin"] = std::to_string(n);
        titleData["OrderMax"] = std::to_string(n + 1);  // drawn from [min, max)
    }
    /// A guest in slot 0, come in and selected by the player's touch.
    void SelectedGuest() {
        // The guest must be idle before the touch, because one that is still fading in does not
        // take it.
        Arrive();
        UntilIdle(0);
        TouchGuest(0);
        // A failed ASSERT leaves only this helper; the calling test carries on with its next line.
        ASSERT_TRUE(Slot(0)->IsSelect());
    }
};

// At level 1 the range [1, 3) gives orders of 1 or 2. At level 5 the same range must give 3 or 4,
// so both bounds have moved up by 2.
TEST_F(GuestOrderTest, OrdersGrowWithTheStallLevel) {
    titleData["OrderMin"] = "1";
    titleData["OrderMax"] = "3";
    OpenGuestDay();
    Day().cartLv = 5;
    std::set<int> sizes;
    for (int round = 0; round < 30; ++round) {
        // Spawn is called on the slot itself, with kinds 0 to 11 in turn, so no round waits for a
        // guest to walk in or leave. The list of active guests is therefore emptied by hand after
        // each round.
        Slot(0)->Spawn(round % 12);
        sizes.insert(Slot(0)->orderNum());
        Guests().activeGuest.clear();
    }
    // The sets must be equal, so both sizes have to turn up within the 30 draws and no other size
    // may.
    EXPECT_EQ(sizes, (std::set<int>{3, 4}));
}

// An order size and the patience in seconds expected for it. Orders of 2 and 6 stay under the cap:
// 8.4 + 20 = 28.4 and 25.2 + 20 = 45.2. An order of 7 would earn 29.4, is cut to 28 and ends at
// 48, as does an order of 20.
struct PatienceCase {
    int order;
    float patience;
};

class GuestPatienceTest : public GuestOrderTest, public ::testing::WithParamInterface<PatienceCase> {};

// Burn_Good waits 6 s; patience is 0.7 of it a pastry, at most 28 s, plus the bonus of 20 s.
INSTANTIATE_TEST_SUITE_P(Orders, GuestPatienceTest,
                         ::testing::Values(PatienceCase{2, 6 * 2 * 0.7f + 20},
                                           PatienceCase{6, 6 * 6 * 0.7f + 20}, PatienceCase{7, 48},
                                           PatienceCase{20, 48}));

TEST_P(GuestPatienceTest, PatienceFollowsTheOrderUpToItsCap) {
    OrdersOf(GetParam().order);
    OpenGuestDay();
    Arrive();
    EXPECT_FLOAT_EQ(Slot(0)->waitTimeMax(), GetParam().patience);
}

// A shelf that is sold whole, with its gold and coins. GOOD pays 10, LOW 5, VLOW 2 and VBURNT 1.
// Takings of 15 give a single coin, while 16 and 17 both give 4, the gold divided by four and
// rounded down.
struct CoinCase {
    std::vector<Grade> shelf;
    int gold;
    int coins;
};

class GuestCoinTest : public GuestOrderTest, public ::testing::WithParamInterface<CoinCase> {};

INSTANTIATE_TEST_SUITE_P(Takings, GuestCoinTest,
                         ::testing::Values(CoinCase{{Grade::GOOD, Grade::LOW}, 15, 1},
                                           CoinCase{{Grade::GOOD, Grade::LOW, Grade::VBURNT}, 16, 4},
                                           CoinCase{{Grade::GOOD, Grade::LOW, Grade::VLOW}, 17, 4}));

TEST_P(GuestCoinTest, CoinsFlyOneForSmallTakingsElseOneForEveryFourGold) {
    const CoinCase& c = GetParam();
    // The order is as long as the shelf, so everything on it is sold and the gold is the sum of
    // all the grades.
    OrdersOf(static_cast<int>(c.shelf.size()));
    OpenGuestDay();
    for (Grade g : c.shelf) {
        Managers::Game().InputCreate(g);
    }
    SelectedGuest();
    PressGive(0);
    EXPECT_EQ(Day().burnGold, c.gold);
    EXPECT_EQ(Coins(), c.coins);
}

// Two of the three pastries go, GOOD for 10 and EXCELLENT for 20, and LOW stays behind. Experience
// is 30 × 1.5 = 45; had the bonus of 7 gold counted towards it, it would be 55.5.
TEST_F(GuestOrderTest, AFullHandOverPaysAddsTimeAndExperienceFromTheSaleAlone) {
    OrdersOf(2);
    titleData["BurnPriceBonus"] = "7";
    titleData["CartExpBonus"] = "50";
    OpenGuestDay();
    Shelve({Grade::GOOD, Grade::EXCELLENT, Grade::LOW});
    SelectedGuest();
    // Read before the press, because open time also runs down with every frame; the tolerance of
    // 0.1 s below covers those frames.
    const float openTime = Day().openTime;
    PressGive(0);
    EXPECT_EQ(Day().burnGold, 10 + 20 + 7) << "the price bonus once per order";
    EXPECT_EQ(Day().cartExp, 45) << "experience from the pastries' price: 30 + 50 %";
    EXPECT_EQ(Day().guestSuccessCount, 1);
    EXPECT_EQ(Day().guestFailCount, 0);
    EXPECT_EQ(Day().burnTotalSellCount, 2);
    EXPECT_NEAR(Day().openTime, openTime + Managers::Game().successTime, 0.1f);
    EXPECT_EQ(Managers::Game().burnBag.size(), 1u) << "the oldest two left the shelf";
    EXPECT_EQ(Slot(0)->GetState(), State::RESPAWN);
    EXPECT_TRUE(Slot(0)->outlineList().empty());
    EXPECT_EQ(Bubble(), nullptr);
    EXPECT_NE(Find("TimeBonus"), nullptr);
}

TEST_F(GuestOrderTest, AShortHandOverPaysWhatWasGivenAndStillFails) {
    OrdersOf(3);
    OpenGuestDay();
    Shelve({Grade::GOOD, Grade::GOOD});
    SelectedGuest();
    EXPECT_FALSE(GiveButton(0)->IsInteractable()) << "the button waits for the whole order";
    const float openTime = Day().openTime;
    // The locked button cannot start a short hand-over, so Order is called directly. Both pastries
    // are paid at 10 each, yet the guest counts as failed and costs open time.
    Slot(0)->Order();
    Step();
    EXPECT_EQ(Day().burnGold, 20);
    EXPECT_EQ(Day().guestSuccessCount, 0);
    EXPECT_EQ(Day().guestFailCount, 1);
    EXPECT_NEAR(Day().openTime, openTime - Managers::Game().failedTime, 0.1f);
    EXPECT_NE(Find("Effect_Failed"), nullptr);
    EXPECT_TRUE(Managers::Game().burnBag.empty());
}

TEST_F(GuestOrderTest, GiveWithAnEmptyShelfDoesNothing) {
    OpenGuestDay();
    Arrive();
    UntilIdle(0);
    Slot(0)->Order();
    EXPECT_EQ(Slot(0)->GetState(), State::IDLE);
    // Neither count goes below zero here, so a sum of 0 means that nothing was booked either way.
    EXPECT_EQ(Day().guestFailCount + Day().guestSuccessCount, 0);
}

TEST_F(GuestOrderTest, AGuestOutOfPatienceLeavesWithTheFailureAndItsPenalty) {
    titleData["GuestPatientBonus"] = "-6";  // two pastries: 8.4 − 6 = 2.4 s
    OrdersOf(2);
    OpenGuestDay();
    Arrive();
    UntilIdle(0);
    const float openTime = Day().openTime;
    // Half of the 2.4 s has passed, so the bar, which fills from 0 to 1, reads 0.5. The next 1.3 s
    // bring the total to 2.5 s, just over the limit.
    StepSeconds(1.2f);
    EXPECT_NEAR(Patience(0), 0.5f, 0.05f);
    EXPECT_EQ(Day().guestFailCount, 0);
    StepSeconds(1.3f);
    EXPECT_EQ(Day().guestFailCount, 1);
    EXPECT_EQ(Slot(0)->GetState(), State::RESPAWN);
    // Open time lost the 2.5 s that were played as well as the penalty.
    EXPECT_NEAR(Day().openTime, openTime - 2.5f - Managers::Game().failedTime, 0.15f);
    UntilFree(0);
    // Checked again once the slot is free: walking out must not book the same failure twice.
    EXPECT_EQ(Day().guestFailCount, 1);
    EXPECT_EQ(Patience(0), 0) << "the bar of a free slot is empty";
}

TEST_F(GuestOrderTest, PatienceStandsStillWhileThePauseIsUp) {
    OpenGuestDay();
    Arrive();
    UntilIdle(0);
    StepSeconds(1);
    ASSERT_TRUE(Tap("Btn_Pause"));
    const float held = Patience(0);
    EXPECT_GT(held, 0);
    StepSeconds(3);
    // Compared exactly, since a bar that stands still keeps the very same value; any drift means
    // the count went on under the pause.
    EXPECT_EQ(Patience(0), held);
    ASSERT_TRUE(Tap("Btn_Exit"));
    StepSeconds(1);
    EXPECT_GT(Patience(0), held);
}

TEST_F(GuestOrderTest, AGuestServedJustBeforeItsLimitBooksOneSuccessAndNoFailure) {
    titleData["GuestPatientBonus"] = "-6";  // 2.4 s
    OrdersOf(2);
    OpenGuestDay();
    Shelve({Grade::GOOD, Grade::GOOD});
    Arrive();
    UntilIdle(0);
    TouchGuest(0);
    // At 0.93 of 2.4 s about 0.17 s of patience is left, so the hand-over lands just inside the
    // limit.
    while (Patience(0) < 0.93f) {
        Step();
    }
    PressGive(0);
    ASSERT_EQ(Slot(0)->GetState(), State::RESPAWN);
    UntilFree(0);
    // By now the limit is well past, so a patience count still running after the hand-over would
    // have booked its failure.
    StepSeconds(1);
    EXPECT_EQ(Day().guestSuccessCount, 1);
    EXPECT_EQ(Day().guestFailCount, 0) << "the patience count ended when the guest started leaving";
}

TEST_F(GuestOrderTest, TheFailureFlashLeavesEveryOtherAnimationRunning) {
    OpenGuestDay();
    engine::GameObject* marker = engine::GameObject::Create("Marker", screen->transform());
    // Linear over 5 s, the marker climbs 20 units a second. It stays below 60 for the first 3 s,
    // whereas a tween that was forced to finish would stand at 100.
    engine::tween::LocalMoveY(marker->transform(), 100, 5).SetEase(engine::Ease::Linear);
    Arrive();
    UntilIdle(0);
    Slot(0)->Attack();
    Step();
    ASSERT_NE(Find("Effect_Failed"), nullptr);
    StepSeconds(1);
    EXPECT_EQ(Find("Effect_Failed"), nullptr) << "the flash is over";
    EXPECT_TRUE(engine::tween::IsTweening(marker->transform()));
    EXPECT_LT(marker->transform()->localPosition().y, 60) << "another tween was snapped to its end";
}

TEST_F(GuestOrderTest, EnterChoosesTheFirstWaitingGuestThenHandsOver) {
    OrdersOf(2);
    OpenGuestDay();
    Shelve({Grade::GOOD, Grade::GOOD});
    Arrive();
    UntilIdle(0);
    ASSERT_FALSE(Slot(0)->IsSelect());
    // A key lands where a finger would; its press is seen two frames on, as a touch's is.
    PressKey(engine::Key::Return);
    StepSeconds(0.3f);
    EXPECT_TRUE(Slot(0)->IsSelect()) << "Enter touched the guest at the counter";
    // The button opens some frames after the selection. The wait is bounded at 120 frames, so a
    // button that never opens fails the ASSERT below instead of hanging the run.
    for (int n = 0; n < 120 && !GiveButton(0)->interactable(); ++n) {
        Step();
    }
    ASSERT_TRUE(GiveButton(0)->interactable());
    PressKey(engine::Key::Return);
    Step(2);
    EXPECT_EQ(Day().guestSuccessCount, 1) << "the second Enter pressed its give button";
    EXPECT_EQ(Day().burnGold, 20);
}
