#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/present/UIManager.h"
#include "game/views/shop/Popup_Shop.h"
#include "tests/game/economy/AdvertFixture.h"
#include "tests/support/SpendGas.h"

namespace {

using Kind = Define::ADType;

constexpr const char* kTrade = "Panel/Layer_Goods/Layer_Goods_Firegas/Trade_AD";

/// The shop's advert trade: fire gas for a watched advert, a few times a day with a cooldown between.
class AdvertTradeTest : public AdvertTest {
protected:
    engine::GameObject* OpenShop() {
        Popup_Shop* shop = Managers::UI().ShowPopupUI<Popup_Shop>("Popup_Shop");
        EXPECT_NE(shop, nullptr);
        if (!shop) {
            return nullptr;
        }
        shop->Init();
        StepSeconds(0.3f);  // the scale-in, so taps land where a player's would
        return shop->gameObject();
    }
    static engine::Button* Buy(engine::GameObject* shop) {
        engine::GameObject* button = shop->Find(std::string(kTrade) + "/Btn_Buy");
        return button ? button->GetComponent<engine::Button>() : nullptr;
    }
    static std::string TextOf(engine::GameObject* shop, const char* child) {
        engine::GameObject* text = shop->Find(std::string(kTrade) + "/" + child);
        return text ? text->GetComponent<engine::Text>()->text() : "";
    }
    /// The daily record as the service holds it.
    nlohmann::json ServiceRecord() {
        auto answer = Ask<service::PlayerDataMap>(
            [](service::BackendClient& c, auto done) { c.GetPlayerData({"GameData"}, done); });
        EXPECT_TRUE(answer.ok) << answer.error.Report();
        auto it = answer.value.find("GameData");
        return it == answer.value.end() ? nlohmann::json() : nlohmann::json::parse(it->second);
    }
    void Quiet() {
        StepUntil(
            [] {
                return Managers::Backend().pendingCalls() == 0 &&
                       Managers::Backend().purchasesInFlight() == 0;
            },
            60);
    }
};

}  // namespace

// Watched to its end, the advert buys the trade: the service grants the title data's 5 gas and
// counts the use, the box shows the service's count and the cooldown, and the wallet its balance.
// The same holds when the shop was closed while the advert played.
TEST_P(AdvertTradeTest, AWatchedAdvertBuysFireGasOnceWhetherOrNotTheShopStaysOpen) {
    for (const bool closeTheShop : {false, true}) {
        SCOPED_TRACE(closeTheShop ? "shop closed during the advert" : "shop open");
        if (closeTheShop) {
            // The first round's cooldown ends on the service and here.
            serviceClock()->Advance(std::chrono::seconds(301));
            record().delay_free_gas = 0.01f;
            ASSERT_TRUE(StepUntil([this] { return ad().rewarded.CheckLoaded(Kind::Rewarded_Firegas); }, 300))
                << log().Text();
        }
        // Room below the tank's maximum.
        ASSERT_TRUE(test::SpendGas(10, [this](std::function<bool()> until) { return StepUntil(until, 60); }));
        Quiet();
        engine::GameObject* shop = OpenShop();
        ASSERT_NE(shop, nullptr);
        const int64_t gasBefore = Balance("FG");
        const int usesBefore = ServiceRecord()["gasChargeCount_AD"].get<int>();
        ASSERT_GT(usesBefore, 0);
        ASSERT_TRUE(Buy(shop)->interactable());
        EXPECT_EQ(TextOf(shop, "Text_Count"), "오늘 남은 사용 횟수: " + std::to_string(usesBefore));

        AdvertKit::Test().shows.push_back(AdvertKit::ScriptedShow::Rewarded);
        TapAt(CanvasCentre(*Buy(shop)->gameObject()));
        ASSERT_TRUE(StepUntil([&] { return Find("AdvertOverlay") != nullptr; }, 60)) << log().Text();
        engine::Weak<engine::GameObject> open(shop);
        if (closeTheShop) {
            engine::GameObject::Destroy(shop);
            Step();
        }
        ASSERT_TRUE(StepUntil([&] { return Balance("FG") != gasBefore; }, 900)) << log().Text();
        Quiet();
        EXPECT_EQ(Balance("FG"), gasBefore + 5);
        EXPECT_EQ(Managers::Game().fireGas(), gasBefore + 5) << "the wallet shows the service's balance";
        EXPECT_EQ(ServiceRecord()["gasChargeCount_AD"].get<int>(), usesBefore - 1);
        EXPECT_EQ(record().gasChargeCount_AD, usesBefore - 1);
        EXPECT_TRUE(record().delay_free_gas_check);
        if (engine::GameObject* shown = open.Get()) {
            EXPECT_EQ(TextOf(shown, "Text_Count"), "오늘 남은 사용 횟수: " + std::to_string(usesBefore - 1));
            EXPECT_EQ(TextOf(shown, "Btn_Buy/Text_Price")[2], ':') << "the cooldown counts down";
            EXPECT_FALSE(Buy(shown)->interactable());
            engine::GameObject::Destroy(shown);
        }
        // The view is spent: claiming again pays nothing more.
        if (Find("AdvertOverlay") != nullptr) {
            ASSERT_TRUE(Tap("Btn_Close"));
        }
        Quiet();
        EXPECT_EQ(Balance("FG"), gasBefore + 5);
        Step(2);
    }
}

INSTANTIATE_TEST_SUITE_P(BothTransports, AdvertTradeTest,
                         ::testing::Values(AdTransport::InProcess, AdTransport::Http), AdTransportName);
