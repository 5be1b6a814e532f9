/*
 * Plays the shop's advert boxes from tap to outcome and checks the box's label, the banner, the
 * daily record and the service's balance against each other. A test scripts how the advert's load
 * or show will go, taps the box, then steps until an effect is visible, because the answers come
 * in over later frames. Balances are compared with the figure read before the tap. Looped cases
 * that upset the network or the service's state put it back, and let the banners fade, before the
 * next case starts.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/net/Http.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/economy/AdvertAd.h"
#include "game/economy/Shop_ADBox.h"
#include "game/present/UIManager.h"
#include "game/present/Util.h"
#include "service/api/PlayerState.h"
#include "tests/game/economy/AdvertFixture.h"
#include "tests/game/startup/ServiceStore.h"
#include "tests/service/StoreHelpers.h"

namespace {

using Kind = Define::ADType;

class ShopADBoxTest : public AdvertTest {
protected:
    // Makes the box under the popup root, binds it with Init and steps once, so that a test reads
    // it after a frame has passed. Gives null when the prefab at `path` carries no Shop_ADBox.
    Shop_ADBox* Box(const char* path) {
        engine::GameObject* made = Instantiate(path, Find("@UI_Root/Popup"));
        EXPECT_NE(made, nullptr);
        Managers::UI().SetCanvas(made, true);  // above the title screen's notes, as the shop popup would be
        Shop_ADBox* box = made ? made->GetComponent<Shop_ADBox>() : nullptr;
        if (box) {
            box->Init();
        }
        Step();
        return box;
    }
    Shop_ADBox* Gold() { return Box("UI/SubItem/Shop_ADBox_Gold"); }
    // Text 2 is the line that changes: uses left over the daily maximum ("1/1"), the cooldown
    // ("mm:ss") or the reason the box is waiting. Texts 0 and 1 stay the title and the
    // description.
    static std::string Label(Shop_ADBox* box) { return box->GetText(2)->text(); }
    static bool Touchable(Shop_ADBox* box) { return box->GetButton(0)->interactable(); }
    // The button is addressed by its object's name, so two open boxes of the same kind could not
    // be told apart; the looped tests destroy their box before making another.
    bool TapBox(Shop_ADBox* box) { return Tap(box->GetButton(0)->gameObject()->name()); }
    /// The texts of the banners on show.
    static std::vector<std::string> Banners() {
        std::vector<std::string> texts;
        engine::GameObject* root = Managers::UI().AlarmRoot();
        // Without an alarm root the loop does not run and the list is empty, which the tests read
        // as "nothing said yet".
        for (int i = 0; root && i < root->childCount(); ++i) {
            if (auto* text = Util::FindChild<engine::Text>(root->GetChild(i), "Text_Alarm", true)) {
                texts.push_back(text->text());
            }
        }
        return texts;
    }
    void Quiet() {
        // A balance read while a call is pending could miss a grant still on its way. Running into
        // the bound does not fail the test, since the result is dropped.
        StepUntil([] { return Managers::Backend().pendingCalls() == 0; }, 30);
    }
};

}  // namespace

TEST_P(ShopADBoxTest, BoxesShowTheirWordsAndTheirRealDailyMaximum) {
    struct Case {
        const char* path;
        const char* title;
        const char* description;
        std::string label;
    };
    const Case cases[] = {
        {"UI/SubItem/Shop_ADBox_Gold", "무료 금화", "금화 100~300개 받기", "1/1"},
        {"UI/SubItem/Shop_ADBox_Gem", "무료 보석", "보석 1~3개 받기", "3/3"},  // the title data allow 3 a day
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Shop_ADBox* box = Box(c.path);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetText(0)->text(), c.title);
        EXPECT_EQ(box->GetText(1)->text(), c.description);
        EXPECT_EQ(Label(box), c.label);
        EXPECT_TRUE(Touchable(box));
    }
    EXPECT_EQ(log().Count("Failed to bind"), 0);
}

TEST_P(ShopADBoxTest, TwoTapsGiveOneRewardInTheBoxRangeThenTheCountdown) {
    Shop_ADBox* box = Gold();
    const int64_t before = Balance("BG");
    // One show is queued for the two taps that follow.
    AdvertKit::Test().shows.push_back(AdvertKit::ScriptedShow::Rewarded);
    ASSERT_TRUE(TapBox(box));
    EXPECT_FALSE(Touchable(box)) << "the first tap locks the box";
    TapBox(box);
    // The record's count reaching 0 marks the use as taken; Quiet then lets the remaining calls
    // finish before the balance is read.
    ASSERT_TRUE(StepUntil([&] { return record().freeGoldCount_AD == 0; }, 600)) << log().Text();
    Quiet();
    const int64_t gained = Balance("BG") - before;
    EXPECT_GE(gained, 100);
    EXPECT_LE(gained, 300);
    EXPECT_EQ(ad().RewardedEvent_Burngold.Count(), 1u);
    // The range alone does not prove a single reward, because two grants of 100 make 200 and still
    // fit it. The one log line does.
    EXPECT_EQ(log().Count("Rewarded_Burngold 보상"), 1);
    EXPECT_EQ(Label(box).size(), 5u) << Label(box);  // "mm:ss"
    EXPECT_EQ(Label(box)[2], ':');
    EXPECT_FALSE(Touchable(box));

    // The cooldown's end gives the box back with today's uses left; a tap then only locks it.
    record().delay_free_gold = 0.5f;
    // Half a second is left on the cooldown, so one second of stepping runs it out and the label
    // goes back to the counter, now 0 of 1.
    StepSeconds(1);
    EXPECT_EQ(Label(box), "0/1");
    EXPECT_TRUE(Touchable(box));
    TapBox(box);
    // A few steps give an overlay the time to appear, so that its absence below says something.
    Step(5);
    EXPECT_FALSE(Touchable(box));
    EXPECT_EQ(Find("AdvertOverlay"), nullptr);
}

// An advert that brings nothing says why on a banner; the box names it for a while and offers the
// advert again (at once when the player closed it, after the retry wait otherwise).
TEST_P(ShopADBoxTest, AnAdvertThatDoesNotPaySaysWhyAndOffersItAgain) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* banner;
        std::string label;  // the counter's line while the box waits
    };
    const Case cases[] = {
        {"closed early", [] { AdvertKit::Test().shows.push_back(AdvertKit::ScriptedShow::ClosedEarly); },
         "광고를 끝까지 보면 보상을 받아요.", "1/1"},
        {"not loaded",
         [] {
             // The script goes in before the gift is cleared, because clearing makes the next card
             // be asked for and that load has to meet the script.
             AdvertKit::Test().loads.push_back(AdvertKit::ScriptedLoad::NotLoaded);
             Managers::AD().rewarded.ClearGift(Kind::Rewarded_Burngold);
         },
         "지금은 보여 드릴 광고가 없어요.\n잠시 후 다시 눌러 주세요.", "광고 없음 · 잠시 후 다시"},
        {"offline", [] { engine::net::Http::SetOffline(true); },
         "인터넷에 연결되어 있지 않아요.\n연결을 확인한 뒤 다시 눌러 주세요.", "연결 끊김 · 확인 후 다시"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case is in force before the box exists, so the tap meets it from the start.
        c.arrange();
        Step(3);
        Shop_ADBox* box = Gold();
        const int64_t before = Balance("BG");
        ASSERT_TRUE(TapBox(box));
        EXPECT_FALSE(Touchable(box));
        ASSERT_TRUE(StepUntil([&] { return !Banners().empty(); }, 120)) << log().Text();
        EXPECT_EQ(Banners(), std::vector<std::string>{c.banner});
        EXPECT_EQ(Label(box), c.label);
        engine::net::Http::SetOffline(false);
        // The bound is derived from kRetryWait with 2 to spare, so a longer retry wait stretches
        // it too. The case closed early comes back well inside it.
        EXPECT_TRUE(
            StepUntil([&] { return Touchable(box); }, 60 * static_cast<int>(Shop_ADBox::kRetryWait + 2)))
            << log().Text();
        EXPECT_EQ(Label(box), "1/1");
        // An advert that did not pay costs nothing: the use is still there, no cooldown has
        // started and the balance stands.
        EXPECT_EQ(record().freeGoldCount_AD, 1);
        EXPECT_FALSE(record().delay_free_gold_check);
        EXPECT_EQ(Balance("BG"), before);
        engine::GameObject::Destroy(box->gameObject());
        // The next case takes the first banner it sees for its own, so this one has to be gone by
        // then.
        StepUntil([this] { return Settled() && Banners().empty(); }, 600);
    }
}

// The service refuses an advert this record still offers (a cooldown or today's uses spent, on
// another device): the box reads the service's record and says until when.
TEST_P(ShopADBoxTest, AnAdvertTheServiceRefusesSaysUntilWhen) {
    struct Case {
        const char* name;
        std::function<void(service::PlayerState&, int64_t nowMs)> edit;
        std::string banner;  // how each begins (a cooldown runs on while the answer comes)
        std::string label;
    };
    const Case cases[] = {
        {"its cooldown",
         [](service::PlayerState& s, int64_t nowMs) {
             // 95,000 ms is 1:35. The expected beginnings "1분 3" and "01:3" hold from there down
             // to 1:30, which leaves about five seconds for the answer to arrive.
             s.cooldowns[static_cast<size_t>(service::AdvertKind::Burngold)] = {true, nowMs + 95'000};
         },
         "다음 광고는 1분 3", "01:3"},
        {"today's uses", [](service::PlayerState& s, int64_t) { s.freeGoldLeft = 0; },
         "오늘 볼 수 있는 광고를 모두 봤어요.\n내일 다시 와 주세요.", "0/1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int64_t now = gametest::ServiceNowMs();
        service::testing::EditState(gametest::ServiceDatabase(), gametest::ServicePlayer(), now,
                                    [&](service::PlayerState& s) { c.edit(s, now); });
        // The next card is asked for under the service's new state, which refuses it.
        ad().rewarded.ClearGift(Kind::Rewarded_Burngold);
        // Waits until the refusal has reached the card, so the tap does not race the load. A card
        // that is still null counts as not answered yet.
        ASSERT_TRUE(StepUntil(
            [] {
                const auto& card = ad().rewarded.burngoldRewardedAd;
                return card && card->loadError().code == service::errc::kLimitReached;
            },
            120))
            << log().Text();
        Quiet();
        Shop_ADBox* box = Gold();
        ASSERT_TRUE(Touchable(box)) << "this record still offers the advert";
        ASSERT_TRUE(TapBox(box));
        ASSERT_TRUE(StepUntil([&] { return !Banners().empty(); }, 120)) << log().Text();
        ASSERT_EQ(Banners().size(), 1u);
        // rfind from position 0 is a prefix test: it gives 0 when the text begins with the
        // expected words and npos otherwise.
        EXPECT_EQ(Banners()[0].rfind(c.banner, 0), 0u) << Banners()[0];
        EXPECT_EQ(Label(box).rfind(c.label, 0), 0u) << Label(box);
        EXPECT_FALSE(Touchable(box));
        EXPECT_EQ(Find("AdvertOverlay"), nullptr);
        engine::GameObject::Destroy(box->gameObject());
        // Back to a fresh day for the next case.
        service::testing::EditState(gametest::ServiceDatabase(), gametest::ServicePlayer(),
                                    gametest::ServiceNowMs(), [](service::PlayerState& s) {
                                        s.cooldowns = {};
                                        s.freeGoldLeft = 1;
                                    });
        // The edit above changes the service's state only. The refresh brings this side's record
        // in line, and clearing the gift replaces the refused card.
        Managers::Backend().RefreshDailyRecord();
        ad().rewarded.ClearGift(Kind::Rewarded_Burngold);
        StepUntil([this] { return Settled() && Banners().empty(); }, 600);
    }
}

TEST_P(ShopADBoxTest, ABoxClosedWhileItsAdvertShowsIsPaidAllTheSame) {
    Shop_ADBox* box = Gold();
    const int64_t before = Balance("BG");
    // The service's balance and the wallet the game shows are tracked apart; the wallet must end
    // up higher by exactly what the balance gained.
    const int wallet = Managers::Game().burnGold();
    AdvertKit::Test().shows.push_back(AdvertKit::ScriptedShow::Rewarded);
    ASSERT_TRUE(TapBox(box));
    // Destroying the box before the overlay is up would test a different moment: here the advert
    // is already running.
    ASSERT_TRUE(StepUntil([&] { return Find("AdvertOverlay") != nullptr; }, 30));
    engine::GameObject::Destroy(box->gameObject());
    Step();
    // Both counts stand at 0 once the box is gone, so the payment below has to reach the wallet
    // without it.
    EXPECT_EQ(ad().RewardedEvent_Burngold.Count(), 0u);
    EXPECT_EQ(ad().NoReward(Kind::Rewarded_Burngold)->Count(), 0u);
    // The player watches to the end: the cooldown starts, and so the reward is theirs.
    ASSERT_TRUE(StepUntil([&] { return Managers::Game().burnGold() != wallet; }, 600)) << log().Text();
    Quiet();
    const int64_t paid = Balance("BG") - before;
    EXPECT_GE(paid, 100);
    EXPECT_LE(paid, 300);
    EXPECT_EQ(Managers::Game().burnGold(), wallet + paid);
    EXPECT_TRUE(record().delay_free_gold_check);
    EXPECT_EQ(record().freeGoldCount_AD, 0) << "the use the service counted is shown";

    // A box opened again shows the cooldown, not a fresh offer.
    Shop_ADBox* again = Gold();
    EXPECT_FALSE(Touchable(again));
    EXPECT_EQ(Label(again)[2], ':') << Label(again);
}

INSTANTIATE_TEST_SUITE_P(BothTransports, ShopADBoxTest,
                         ::testing::Values(AdTransport::InProcess, AdTransport::Http), AdTransportName);
