#include <gtest/gtest.h>

#include "engine/time/LocalClock.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "game/views/effects/Alarm.h"
#include "game/views/shop/Popup_Shop.h"
#include "game/views/shop/TradeBox.h"
#include "tests/game/lobby/LobbyFixture.h"
#include "tests/game/startup/ServiceStore.h"

namespace {

constexpr const char* kGoldBuy = "Panel/Layer_Goods/Layer_Goods_Firegas/Trade_Gold/Btn_Buy";
constexpr const char* kGoldCount = "Panel/Layer_Goods/Layer_Goods_Firegas/Trade_Gold/Text_Count";
constexpr const char* kAdvertPrice = "Panel/Layer_Goods/Layer_Goods_Firegas/Trade_AD/Btn_Buy/Text_Price";
constexpr const char* kDailyButton = "Panel/Layer_Free/DailyBox/Btn_Purchase";
constexpr const char* kDailyLabel = "Panel/Layer_Free/DailyBox/Text_Label";
// Macros and not constants, because the tests append a child's name to them as adjacent string
// literals, which the compiler joins into one path.
#define kGoldAdvert "Panel/Layer_Free/ADArea/Shop_ADBox_Gold/"
#define kGemAdvert "Panel/Layer_Free/ADArea/Shop_ADBox_Gem/"

class ShopTest : public LobbyPopupTest {
protected:
    engine::GameObject* OpenShop() {
        Popup_Shop* shop = Open<Popup_Shop>("Popup_Shop");
        return shop ? shop->gameObject() : nullptr;
    }
};

}  // namespace

TEST_F(ShopTest, OpensOnTheGoodsTabWithTheTradesAndTheBalances) {
    // No gems are given, so the 10 shown below are the ones a new player starts with, as is the
    // full gas of 30.
    Give(1234, 0);
    engine::GameObject* shop = OpenShop();
    EXPECT_TRUE(shop->Find("Panel/Layer_Goods")->activeSelf());
    EXPECT_FALSE(shop->Find("Panel/Layer_Free")->activeSelf());
    EXPECT_EQ(TextIn(shop, "Panel/Pill_Text_BurnGold/Text_BurnGold"), "1,234");
    EXPECT_EQ(TextIn(shop, "Panel/Pill_Text_BurnGem/Text_BurnGem"), "10");
    EXPECT_EQ(TextIn(shop, "Panel/Pill_Text_FireGas/Text_FireGas"), "30/30");
    EXPECT_EQ(TextIn(shop, "Panel/Layer_Goods/Layer_Goods_Firegas/Trade_Gold/Btn_Buy/Text_Price"), "x 300");
    EXPECT_EQ(TextIn(shop, "Panel/Layer_Goods/Layer_Goods_Firegas/Trade_Gem/Text_Num"), "x 10");
    EXPECT_EQ(TextIn(shop, kAdvertPrice), "무료 충전");
    EXPECT_EQ(TextIn(shop, kGoldCount), "오늘 남은 사용 횟수: 3");
    EXPECT_TRUE(NoMissingAssets()) << h.log().Text();
}

TEST_F(ShopTest, ATradeWithNoUsesLeftOpensLockedShowingZero) {
    Record().gasChargeCount_Gold = 0;
    gametest::PushRecordToService(Record());  // the service holds the state
    engine::GameObject* shop = OpenShop();
    EXPECT_EQ(TextIn(shop, kGoldCount), "오늘 남은 사용 횟수: 0");
    EXPECT_FALSE(Interactable(shop, kGoldBuy));
    EXPECT_TRUE(Interactable(shop, "Panel/Layer_Goods/Layer_Goods_Firegas/Trade_Gem/Btn_Buy"));
}

// Exactly the price is enough; the service takes it and grants the gas, and only its answer counts
// the use.
TEST_F(ShopTest, AGoldTradeWithExactlyThePriceGoesThroughOnTheServiceAnswer) {
    Give(300);
    ASSERT_TRUE(SpendGas(10));
    engine::GameObject* shop = OpenShop();
    TapIn(shop, kGoldBuy);
    EXPECT_FALSE(Interactable(shop, kGoldBuy));  // locked while the service settles it
    Settle();
    EXPECT_EQ(Managers::Game().burnGold(), 0);
    EXPECT_EQ(Managers::Game().fireGas(), 25);
    EXPECT_EQ(Record().gasChargeCount_Gold, 2);
    EXPECT_EQ(TextIn(shop, kGoldCount), "오늘 남은 사용 횟수: 2");
    EXPECT_EQ(TextIn(shop, "Panel/Pill_Text_BurnGold/Text_BurnGold"), "0");
    auto stored = StoredBalances();
    EXPECT_EQ(stored["BG"], 0);
    EXPECT_EQ(stored["FG"], 25);
    EXPECT_EQ(StoredRecord()["gasChargeCount_Gold"], 2);
    h.StepSeconds(1.1f);
    EXPECT_TRUE(Interactable(shop, kGoldBuy));
}

// A wallet that shows more than the service holds: the service refuses, the alarm says why, and
// nothing changes here or there; the button comes back a second later.
TEST_F(ShopTest, ARefusedTradeShowsTheAlarmAndChangesNothing) {
    Give(299);
    h.StepSeconds(Alarm::kShowTime + 0.1f);  // the reward banner has gone
    // Changes the client's wallet alone: the service still holds 299, one short of the price of
    // 300. The shop therefore lets the tap through and the refusal comes from the service.
    Managers::Game().SetBurnGold(300);
    engine::GameObject* shop = OpenShop();
    TapIn(shop, kGoldBuy);
    // The alarm is up for a limited time, so its text is read as soon as it appears and before
    // Settle steps further.
    ASSERT_TRUE(StepUntil([this] { return h.Find("Text_Alarm") != nullptr; }));
    EXPECT_EQ(h.Find("Text_Alarm")->GetComponent<engine::Text>()->text(), "붕어금화가 부족합니다.");
    Settle();
    EXPECT_EQ(Managers::Game().burnGold(), 300);
    EXPECT_EQ(Managers::Game().fireGas(), 30);
    EXPECT_EQ(Record().gasChargeCount_Gold, 3);
    EXPECT_EQ(TextIn(shop, kGoldCount), "오늘 남은 사용 횟수: 3");
    EXPECT_EQ(StoredBalances()["BG"], 299);
    EXPECT_EQ(StoredRecord()["gasChargeCount_Gold"], 3);
    h.StepSeconds(1.1f);
    EXPECT_TRUE(Interactable(shop, kGoldBuy));
}

TEST_F(ShopTest, QuickTabSwitchesRunOnlyTheLastMarkerAnimation) {
    engine::GameObject* shop = OpenShop();
    auto* marker = shop->Find("Panel/Tabs/Slider_Button")->GetComponent<engine::Slider>();
    TapIn(shop, "Panel/Tabs/Btn_Free");
    EXPECT_TRUE(shop->Find("Panel/Layer_Free")->activeSelf());
    // Two frames leave the marker partway to the free tab, so the tap back arrives while the first
    // animation is still running.
    h.Step(2);
    const float turnedAt = marker->value();
    EXPECT_GT(turnedAt, 0.f);
    TapIn(shop, "Panel/Tabs/Btn_Goods");
    // Samples the marker in each frame, because the end value alone would not show a detour. If
    // the first animation went on, it would pull the marker past the point where it turned; the
    // 0.1 allowed below covers a small overshoot.
    float highest = 0;
    for (int i = 0; i < 40; ++i) {
        h.Step();
        highest = std::max(highest, marker->value());
    }
    // The marker went back from where it was and never on toward the tab left behind.
    EXPECT_LE(highest, turnedAt + 0.1f);
    EXPECT_FLOAT_EQ(marker->value(), 0.f);
    EXPECT_TRUE(shop->Find("Panel/Layer_Goods")->activeSelf());
    EXPECT_FALSE(shop->Find("Panel/Layer_Free")->activeSelf());
}

TEST_F(ShopTest, TheFreeTabsAdvertBoxesShowTheirUsesAndARunningCooldownWheneverTheyOpen) {
    Record().freeGoldCount_AD = 0;
    Record().delay_free_gem_check = true;
    Record().delay_free_gem = 90;
    gametest::PushRecordToService(Record());  // the service holds the state
    engine::GameObject* shop = OpenShop();
    TapIn(shop, "Panel/Tabs/Btn_Free");
    h.Step();
    EXPECT_EQ(TextIn(shop, kGoldAdvert "Text_Label"), "0/1");
    EXPECT_FALSE(shop->Find(kGoldAdvert "Btn_Purchase")->GetComponent<engine::Button>()->interactable());
    const std::string first = TextIn(shop, kGemAdvert "Text_Label");
    EXPECT_EQ(first.substr(0, 3), "01:") << first;
    EXPECT_FALSE(shop->Find(kGemAdvert "Btn_Purchase")->GetComponent<engine::Button>()->interactable());
    // The countdown stops with its page and goes on when the page comes back.
    TapIn(shop, "Panel/Tabs/Btn_Goods");
    TapIn(shop, "Panel/Tabs/Btn_Free");
    Record().delay_free_gem = 30;
    gametest::PushRecordToService(Record());  // the service holds the state
    h.Step(2);
    EXPECT_EQ(TextIn(shop, kGemAdvert "Text_Label"), "00:30");
    EXPECT_EQ(h.log().Count("Failed to bind"), 0) << h.log().Text();
    EXPECT_TRUE(NoMissingAssets()) << h.log().Text();
}

TEST_F(ShopTest, TheDailyBoxTakenOnceStaysTakenUntilTheNextCalendarDay) {
    engine::LocalClock::SetFixed(engine::LocalClock::Now());
    Record().CheckDate(Managers::Data(), Managers::Calls().later);
    engine::GameObject* shop = OpenShop();
    TapIn(shop, "Panel/Tabs/Btn_Free");
    h.Step();
    EXPECT_FALSE(Record().delay_daily_check);
    TapIn(shop, kDailyButton);
    EXPECT_FALSE(Record().delay_daily_check);  // set with the grant, not before
    Settle();
    EXPECT_TRUE(Record().delay_daily_check);
    EXPECT_EQ(TextIn(shop, kDailyLabel), "이미 보상을 받았습니다.");
    EXPECT_EQ(Managers::Game().burnGold(), 300);
    EXPECT_EQ(Managers::Game().burnGem(), 15);
    EXPECT_EQ(StoredBalances()["BG"], 300);
    EXPECT_EQ(StoredRecord()["delay_daily_check"], true);

    // The same day: reopened, still taken and locked.
    Managers::UI().CloseAllPopupUI();
    h.Step();
    shop = OpenShop();
    TapIn(shop, "Panel/Tabs/Btn_Free");
    h.Step();
    EXPECT_EQ(TextIn(shop, kDailyLabel), "이미 보상을 받았습니다.");
    EXPECT_FALSE(Interactable(shop, kDailyButton));

    // The next calendar day rolls the record over and the gift is back.
    Managers::UI().CloseAllPopupUI();
    engine::LocalClock::Advance(24 * 3600);
    Record().CheckDate(Managers::Data(), Managers::Calls().later);
    h.Step();
    shop = OpenShop();
    TapIn(shop, "Panel/Tabs/Btn_Free");
    h.Step();
    EXPECT_NE(TextIn(shop, kDailyLabel), "이미 보상을 받았습니다.");
    EXPECT_TRUE(Interactable(shop, kDailyButton));
    engine::LocalClock::UseSystem();
}

// However the shop goes, it stops following the wallet.
TEST_F(ShopTest, ClosingTheShopEndsItsWalletSubscription) {
    // Taken before the first opening, as handlers other than the shop's may already be registered.
    // Both rounds must come back to this same number, so a handler left by the first would also
    // show in the second.
    const size_t before = Managers::Game().RefreshHandlerCount();
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way == 0 ? "its exit" : "closing every popup");
        engine::GameObject* shop = OpenShop();
        EXPECT_EQ(Managers::Game().RefreshHandlerCount(), before + 1);
        engine::Weak<engine::GameObject> alive(shop);
        if (way == 0) {
            TapIn(shop, "Panel/Btn_Exit");
        } else {
            Managers::UI().CloseAllPopupUI();
        }
        // Gives the closed popup frames in which to be destroyed. The check after it is fatal,
        // because the handler count says nothing about cleanup while the view is still alive.
        h.Step(2);
        ASSERT_FALSE(alive.Get());
        // A wallet change after the shop has gone reaches no handler of it (the sanitizer would
        // catch a call into the destroyed view).
        Managers::Game().AddBurnGold(1);
        EXPECT_EQ(Managers::Game().RefreshHandlerCount(), before);
    }
}
