/*
 * Plays rewarded and interstitial adverts through the running game, with the service either in the
 * same process or behind HTTP. The fixture starts the game and loads the adverts; a test then
 * registers a handler, calls Play and steps frames until the result shows. An advert ends by a
 * scripted outcome or by its real overlay with countdown and close button. Rewards are paid by the
 * service, so a test waits for pending calls to finish before it compares the service's balance
 * with the game's wallet and cooldown record.
 */
#include <gtest/gtest.h>

#include "engine/routine/Waits.h"
#include "engine/time/LocalClock.h"
#include "engine/time/Time.h"
#include "engine/ui/Text.h"
#include "game/economy/AdvertOverlay.h"
#include "game/present/SceneManagerEX.h"
#include "game/state/GameCalls.h"
#include "tests/game/economy/AdvertFixture.h"
#include "tests/game/startup/ServiceStore.h"

namespace {

using Kind = Define::ADType;
using RewardedGift = ADManager::RewardedGift;

/// What a shop box's handler does once the reward is paid: counts, and shows nothing more.
engine::Routine Shown(int* calls) {
    ++*calls;
    // The co_return makes this a coroutine, which is how it can yield the Routine that the event's
    // handlers return.
    co_return;
}

class ADManagerTest : public AdvertTest {
protected:
    /// An object standing in for the view that offers the advert, with its handler registered.
    engine::GameObject* Offer(Kind kind) {
        engine::GameObject* owner = engine::GameObject::Create("RewardOwner");
        // The handler is tied to its owner: once the owner is destroyed with its scene, the event
        // no longer holds it.
        ad().Event(kind)->Add(owner, [this] { return Shown(&calls); });
        return owner;
    }
    // Returns the slot itself by reference, so calling it again after a reload sees the new
    // advert, or null when there is none. A kind without a case of its own gets the burngem slot.
    std::shared_ptr<AdvertAd>& Slot(Kind kind) {
        switch (kind) {
            case Kind::Rewarded_Receipt:
                return ad().rewarded.receiptRewardedAd;
            case Kind::Rewarded_Refresh:
                return ad().rewarded.refreshRewardedAd;
            case Kind::Rewarded_Burngold:
                return ad().rewarded.burngoldRewardedAd;
            case Kind::Rewarded_Firegas:
                return ad().rewarded.firegasRewardedAd;
            default:
                return ad().rewarded.burngemRewardedAd;
        }
    }
    // Looks the overlay up afresh each time and gives null when no advert is on screen.
    AdvertOverlay* Overlay() {
        engine::GameObject* shown = Find("AdvertOverlay");
        return shown ? shown->GetComponent<AdvertOverlay>() : nullptr;
    }
    // Steps until the backend has no call under way. Running into the limit does not fail the test
    // here; the checks that follow have to notice.
    void Quiet() {
        StepUntil([] { return Managers::Backend().pendingCalls() == 0; }, 30);
    }

    int calls = 0;
};

class ADManagerNoFillTest : public ADManagerTest {
protected:
    void SetUp() override {
        // Must be set before the base SetUp, which hands the value to the service and loads the
        // first adverts.
        fillPercent = 0;
        ADManagerTest::SetUp();
    }
};

}  // namespace

TEST_P(ADManagerTest, WatchingToTheEndRewardsOnceThroughTheServiceAndStartsTheCooldown) {
    ASSERT_TRUE(ad().rewarded.CheckLoaded(Kind::Rewarded_Burngold)) << log().Text();
    const int64_t before = Balance("BG");
    const int wallet = Managers::Game().burnGold();
    Offer(Kind::Rewarded_Burngold);
    // A scripted show takes the place of the countdown and counts as watched to the end.
    AdvertKit::Test().shows.push_back(AdvertKit::ScriptedShow::Rewarded);
    ad().Play(Kind::Rewarded_Burngold);
    // The wallet changes only once the service's payment has come back, so the test waits for that
    // and not just for the advert to close.
    ASSERT_TRUE(StepUntil([&] { return Managers::Game().burnGold() != wallet; }, 600)) << log().Text();
    Quiet();

    EXPECT_EQ(calls, 1);
    // The service drew the amount from the box's range when the advert loaded, and paid it.
    const int64_t paid = Balance("BG") - before;
    EXPECT_GE(paid, 100);
    EXPECT_LE(paid, 300);
    // The amount is random, so the two sides are compared with each other: a draw of 180 has to
    // raise the service's balance and the wallet by 180 each.
    EXPECT_EQ(Managers::Game().burnGold(), wallet + paid);
    EXPECT_TRUE(record().delay_free_gold_check);
    EXPECT_EQ(log().Count("Rewarded_Burngold 보상"), 1);
    // The kind is not reloaded while it cools down, and its view cannot be claimed again.
    Step(30);
    EXPECT_FALSE(ad().rewarded.CheckLoaded(Kind::Rewarded_Burngold));
    // A second claim without a new show must leave the service's balance as the first payment left
    // it.
    ad().ClaimReward(Kind::Rewarded_Burngold, Define::GoodsType::Burngold);
    Quiet();
    EXPECT_EQ(Balance("BG"), before + paid);
}

TEST_P(ADManagerTest, ClosingEarlyGivesNothingAndTheKindReloadsAtOnce) {
    const AdvertAd* first = Slot(Kind::Rewarded_Burngem).get();
    ASSERT_NE(first, nullptr);
    const int64_t before = Balance("BD");
    Offer(Kind::Rewarded_Burngem);
    AdvertKit::Test().shows.push_back(AdvertKit::ScriptedShow::ClosedEarly);
    ad().Play(Kind::Rewarded_Burngem);
    ASSERT_TRUE(StepUntil([&] { return Slot(Kind::Rewarded_Burngem).get() != first; }, 60)) << log().Text();
    // A changed slot does not yet mean a loaded advert, so loading is waited for separately.
    ASSERT_TRUE(StepUntil([&] { return ad().rewarded.CheckLoaded(Kind::Rewarded_Burngem); }, 60));
    Quiet();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(record().delay_free_gem_check);
    EXPECT_EQ(Balance("BD"), before);
    EXPECT_EQ(log().Count("Rewarded_Burngem 보상"), 0);
}

TEST_P(ADManagerTest, AFailedLoadLeavesTheKindEmptyUntilAShowAsksAgain) {
    // The failure must be scripted before ClearGift, which starts the load that uses it up. The
    // later load made through Play then succeeds.
    AdvertKit::Test().loads.push_back(AdvertKit::ScriptedLoad::NotLoaded);
    ad().rewarded.ClearGift(Kind::Rewarded_Refresh);
    Step(3);
    EXPECT_FALSE(ad().rewarded.CheckLoaded(Kind::Rewarded_Refresh));
    EXPECT_TRUE(log().Contains("Rewarded_Refresh 리워드 광고 로드 실패"));

    Offer(Kind::Rewarded_Refresh);
    // Playing an empty kind logs the lack and asks for a new advert, but neither shows one nor
    // runs the handler.
    ad().Play(Kind::Rewarded_Refresh);
    ASSERT_TRUE(StepUntil([&] { return ad().rewarded.CheckLoaded(Kind::Rewarded_Refresh); }, 60))
        << log().Text();
    EXPECT_TRUE(log().Contains("Rewarded_Refresh 광고 로드 안됨!"));
    EXPECT_TRUE(log().Contains("다시 불러올거임!"));
    EXPECT_EQ(Overlay(), nullptr) << "nothing is shown without a loaded advert";
    EXPECT_EQ(calls, 0);
}

TEST_P(ADManagerTest, CooldownsCountInRealTimeWhileTheGameIsStopped) {
    Offer(Kind::Rewarded_Receipt);
    AdvertKit::Test().shows.push_back(AdvertKit::ScriptedShow::Rewarded);
    ad().Play(Kind::Rewarded_Receipt);
    ASSERT_TRUE(StepUntil([&] { return RewardedGift::CheckDelay(Kind::Rewarded_Receipt); }, 600));
    // With the time scale at 0 scaled game time stands still, so the drop measured below can only
    // come from real time.
    engine::Time::SetTimeScale(0);
    const float start = RewardedGift::GetDelayTime(Kind::Rewarded_Receipt);
    StepSeconds(10);
    // Ten stepped seconds have to take ten off the delay; the 0.1 leaves room for the length of a
    // frame.
    EXPECT_NEAR(start - RewardedGift::GetDelayTime(Kind::Rewarded_Receipt), 10, 0.1);
    EXPECT_FALSE(ad().rewarded.CheckLoaded(Kind::Rewarded_Receipt));

    record().delay_receipt = 1;
    // The service's cooldown ends with the game's.
    service::testing::EditState(
        gametest::ServiceDatabase(), gametest::ServicePlayer(), gametest::ServiceNowMs(),
        [](service::PlayerState& state) {
            state.cooldowns[static_cast<size_t>(service::AdvertKind::Receipt)].endsMs =
                gametest::ServiceNowMs() + 1000;
        });
    // Runs just past the one second left on both sides.
    StepSeconds(1.2f);
    EXPECT_FALSE(record().delay_receipt_check);
    // A finished cooldown is wound back to its full length, ready for the next reward, and not
    // left at zero.
    EXPECT_FLOAT_EQ(record().delay_receipt,
                    GameData::CooldownLength(Kind::Rewarded_Receipt, Managers::Data()));
    EXPECT_TRUE(StepUntil([&] { return ad().rewarded.CheckLoaded(Kind::Rewarded_Receipt); }, 60))
        << "the kind is reloaded once its cooldown is over";
    EXPECT_EQ(calls, 1);
}

TEST_P(ADManagerTest, ACooldownCarriesOverARestart) {
    record().delay_free_gem_check = true;
    record().delay_free_gem = 100;
    // The cooldown is saved with the present moment, from which the time away is counted at the
    // next start.
    record().laterDate = engine::LocalClock::Now();
    // The cooldown runs on the service, which the game's record follows.
    service::testing::EditState(gametest::ServiceDatabase(), gametest::ServicePlayer(),
                                gametest::ServiceNowMs(), [](service::PlayerState& state) {
                                    auto& cooldown =
                                        state.cooldowns[static_cast<size_t>(service::AdvertKind::Burngem)];
                                    cooldown.running = true;
                                    cooldown.endsMs = gametest::ServiceNowMs() + 100'000;
                                });
    Quiet();

    Relaunch();
    // Both clocks have to move before Boot reads them: 100 seconds less the 40 away leaves the 60
    // expected below.
    engine::LocalClock::Advance(40);
    serviceClock()->Advance(std::chrono::seconds(40));  // the time away passes for the service too
    AdvertKit::Reset();
    // The test mode was cleared by the reset, and SetUp, which normally turns it on, does not run
    // again for the second start.
    AdvertKit::Test().enabled = true;
    Boot();
    EXPECT_TRUE(record().delay_free_gem_check);
    EXPECT_NEAR(record().delay_free_gem, 60, 1);
    EXPECT_FALSE(ad().rewarded.CheckLoaded(Kind::Rewarded_Burngem));
    EXPECT_EQ(Slot(Kind::Rewarded_Burngem), nullptr) << "its advert is created only when the cooldown ends";
    // Only the cooling kind is held back; the others load as usual.
    EXPECT_TRUE(ad().rewarded.CheckLoaded(Kind::Rewarded_Burngold));
}

TEST_P(ADManagerTest, ASceneChangeWhileAnAdvertShowsLeavesNoHandlerBehind) {
    Offer(Kind::Rewarded_Burngold);
    ad().Play(Kind::Rewarded_Burngold);
    ad().Play(Kind::Rewarded_Burngold);  // asked twice in one frame: the card shows once and stays
    ASSERT_TRUE(StepUntil([&] { return Overlay() != nullptr; }, 30));
    // Gives the second Play time to take effect, so the overlay check that follows covers both
    // requests.
    Step(10);
    ASSERT_NE(Overlay(), nullptr);
    EXPECT_EQ(log().Count("Rewarded_Burngold 광고 로드 안됨!"), 0);
    EXPECT_EQ(Overlay()->GetText(0)->text().empty(), false) << "the card's title shows";

    Managers::Calls().screens.Call(&GameScreens::ChangeScene, Define::Scene::Lobby);
    ASSERT_TRUE(StepUntil([] { return Managers::Scene().CurrentSceneName() == "Lobby"; }, 120));
    EXPECT_EQ(Find("RewardOwner"), nullptr);
    ASSERT_NE(Overlay(), nullptr) << "the advert stays on screen over the new scene";
    // The handler went with its owner, although the advert itself is still running.
    EXPECT_EQ(ad().RewardedEvent_Burngold.Count(), 0u);

    const int64_t before = Balance("BG");
    const int wallet = Managers::Game().burnGold();
    // The countdown starts at 5, so 6 seconds complete it. The cooldown begins at that point,
    // before the overlay is closed.
    StepSeconds(6);  // the countdown runs out: earned, and paid though its screen is gone
    EXPECT_TRUE(record().delay_free_gold_check);
    ASSERT_TRUE(Tap("Btn_Close"));
    Step(2);
    EXPECT_EQ(Overlay(), nullptr);
    ASSERT_TRUE(StepUntil([&] { return Managers::Game().burnGold() != wallet; }, 600)) << log().Text();
    Quiet();
    // The payment does not depend on a handler: the wallet grows even though nobody is left to be
    // told.
    EXPECT_EQ(calls, 0) << "no handler of the gone view ran";
    const int64_t paid = Balance("BG") - before;
    EXPECT_GE(paid, 100);
    EXPECT_LE(paid, 300);
    EXPECT_EQ(Managers::Game().burnGold(), wallet + paid);
}

TEST_P(ADManagerTest, TheOverlayCountsDownAndAnInterstitialIsSkippableOnlyAfterItsDelay) {
    Offer(Kind::Rewarded_Firegas);
    ad().Play(Kind::Rewarded_Firegas);
    ASSERT_TRUE(StepUntil([&] { return Overlay() != nullptr; }, 30));
    EXPECT_EQ(Overlay()->GetText(2)->text(), "5");
    StepSeconds(2.1f);
    // 2.9 of the 5 seconds remain, and the display says 3, not 2.
    EXPECT_EQ(Overlay()->GetText(2)->text(), "3");
    ASSERT_TRUE(Tap("Btn_Close"));  // early: no reward
    Step(2);
    EXPECT_EQ(Overlay(), nullptr);
    // Waits longer than the whole countdown, so a reward that arrived late would be caught.
    StepSeconds(5);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(record().delay_free_gas_check);

    // The interstitial may not exist yet, so the pointer is tested before it is asked whether it
    // has loaded.
    ASSERT_TRUE(StepUntil(
        [&] { return ad().interstitial.interstitial && ad().interstitial.interstitial->IsLoaded(); }, 60));
    ad().Play(Kind::Interstitial);
    ASSERT_TRUE(StepUntil([&] { return Overlay() != nullptr; }, 30));
    // The result of this tap is not checked; what counts is that the overlay is still there
    // afterwards.
    Tap("Btn_Close");
    Step(2);
    ASSERT_NE(Overlay(), nullptr) << "not skippable before its delay";
    StepSeconds(3.1f);
    Tap("Btn_Close");
    Step(2);
    EXPECT_EQ(Overlay(), nullptr);
    EXPECT_TRUE(StepUntil(
        [&] { return ad().interstitial.interstitial && ad().interstitial.interstitial->IsLoaded(); }, 60))
        << "a fresh interstitial is requested after one closes";
}

TEST_P(ADManagerNoFillTest, NoFillMeansNoAdvertAndNoReward) {
    // The fixture's wait for loaded adverts runs out without failing in this case, so the test
    // only has to let open calls finish.
    Quiet();
    for (Kind kind : GameData::kRewardedKinds) {
        EXPECT_FALSE(ad().rewarded.CheckLoaded(kind));
    }
    Offer(Kind::Rewarded_Burngold);
    ad().Play(Kind::Rewarded_Burngold);
    EXPECT_TRUE(StepUntil([&] { return log().Contains("Rewarded_Burngold 광고 로드 안됨!"); }, 60))
        << log().Text();
    Quiet();
    // The service's reason for the refusal has to reach the log, which tells an empty answer from
    // a broken connection.
    EXPECT_TRUE(log().Contains("no_fill"));
    EXPECT_EQ(Overlay(), nullptr);
    EXPECT_EQ(calls, 0);
}

INSTANTIATE_TEST_SUITE_P(BothTransports, ADManagerTest,
                         ::testing::Values(AdTransport::InProcess, AdTransport::Http), AdTransportName);
// gtest treats the derived fixture as a suite of its own, so it needs its own instantiation; the
// one above does not cover it.
INSTANTIATE_TEST_SUITE_P(BothTransports, ADManagerNoFillTest,
                         ::testing::Values(AdTransport::InProcess, AdTransport::Http), AdTransportName);
