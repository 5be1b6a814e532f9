// The gas-shortage popup's free trade, paid by a rewarded advert: an advert that does not pay says
// why and gives the button back at once, unless the service holds the trade until later.

#include <gtest/gtest.h>

#include <functional>

#include "engine/net/Http.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/economy/AdvertAd.h"
#include "game/present/UIManager.h"
#include "game/present/UI_Popup.h"
#include "game/views/effects/Alarm.h"
#include "game/views/shop/TradeBox.h"
#include "service/api/PlayerState.h"
#include "tests/game/economy/AdvertFixture.h"
#include "tests/game/startup/ServiceStore.h"
#include "tests/service/StoreHelpers.h"

namespace {

using Kind = Define::ADType;

// Works on the popup's advert trade through its buy button. The wallet figure, the banner and the
// button's state together tell whether an advert paid, failed or was refused.
class TradeAdvertTest : public AdvertTest {
protected:
    /// The free trade of a freshly opened gas-shortage popup.
    TradeBox* FreeTrade() {
        UI_Popup* notice = Managers::UI().ShowPopupUI<UI_Popup>("Popup_Notice");
        EXPECT_NE(notice, nullptr);
        if (!notice) {
            return nullptr;
        }
        notice->Init();
        Step();
        engine::GameObject* boxes = notice->gameObject()->FindDeep("TradeBoxes");
        EXPECT_NE(boxes, nullptr);
        // The box is picked by its place among the children, so their order in the popup has to
        // follow the values of TradeBoxType.
        TradeBox* box =
            boxes ? boxes->GetChild(static_cast<int>(Define::TradeBoxType::AD))->GetComponent<TradeBox>()
                  : nullptr;
        EXPECT_NE(box, nullptr);
        return box;
    }
    // Expects a box that was found; the tests assert on FreeTrade's result before they come here.
    static engine::Button* Buy(TradeBox* box) { return box->GetButton(TradeBox::Buttons::Btn_Buy); }
    // Empty while no banner is on show, which lets a test wait for the first words to appear.
    std::string AlarmText() const {
        engine::GameObject* text = Find("Text_Alarm");
        return text ? text->GetComponent<engine::Text>()->text() : std::string();
    }
};

}  // namespace

TEST_P(TradeAdvertTest, AnAdvertThatDoesNotPaySaysWhyAndGivesTheButtonBack) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* banner;
    };
    const Case cases[] = {
        {"stopped early (그만 보기)",
         [] { AdvertKit::Test().shows.push_back(AdvertKit::ScriptedShow::ClosedEarly); },
         "광고를 끝까지 보면 보상을 받아요."},
        {"none to show",
         [] {
             AdvertKit::Test().loads.push_back(AdvertKit::ScriptedLoad::NotLoaded);
             Managers::AD().rewarded.ClearGift(Kind::Rewarded_Firegas);
         },
         "지금은 보여 드릴 광고가 없어요.\n잠시 후 다시 눌러 주세요."},
        {"offline", [] { engine::net::Http::SetOffline(true); },
         "인터넷에 연결되어 있지 않아요.\n연결을 확인한 뒤 다시 눌러 주세요."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The failure is arranged before the popup opens, so the tap already runs under it.
        c.arrange();
        Step(3);
        TradeBox* box = FreeTrade();
        ASSERT_NE(box, nullptr);
        const int gas = Managers::Game().fireGas();
        ASSERT_TRUE(Buy(box)->interactable());
        TapAt(CanvasCentre(*Buy(box)->gameObject()));
        // The tap locks the button in the same call, before any answer, so a second tap cannot
        // start another advert.
        EXPECT_FALSE(Buy(box)->interactable());
        EXPECT_TRUE(StepUntil([&] { return Buy(box)->interactable(); }, 120))
            << "the popup stays open and its button comes back without reopening it";
        // Read only after the button is back, so the banner has to be on show still at that point.
        EXPECT_EQ(AlarmText(), c.banner);
        // Lifted after the banner has been read. For the cases that never went offline this
        // changes nothing.
        engine::net::Http::SetOffline(false);
        EXPECT_EQ(Managers::Game().fireGas(), gas);
        Managers::UI().CloseAllPopupUI();
        // Lets the banner run out. AlarmText looks for a text by name, and a leftover one could be
        // read as the next case's answer.
        StepSeconds(2 * Alarm::kShowTime + 0.2f);
        StepUntil([this] { return Settled(); }, 60);
    }
}

// The service holds the trade's cooldown, which this record has not heard of: the popup reads the
// service's record, says when the trade comes back and counts down to it.
TEST_P(TradeAdvertTest, ATradeTheServiceHoldsSaysWhenItComesBack) {
    // The cooldown is written with the service's own time, so its end lies 185 seconds after the
    // moment of the edit.
    const int64_t now = gametest::ServiceNowMs();
    service::testing::EditState(
        gametest::ServiceDatabase(), gametest::ServicePlayer(), now, [&](service::PlayerState& s) {
            // 185,000 ms is 3:05. The prefixes "3분 " and "03:0" checked below stay true down to
            // 3:00, so the answer may take about five seconds.
            s.cooldowns[static_cast<size_t>(service::AdvertKind::Firegas)] = {true, now + 185'000};
        });
    // Drops the card loaded before the edit; the one asked for in its place meets the cooldown and
    // is refused.
    ad().rewarded.ClearGift(Kind::Rewarded_Firegas);
    ASSERT_TRUE(StepUntil(
        [] {
            const auto& card = ad().rewarded.firegasRewardedAd;
            return card && card->loadError().code == service::errc::kLimitReached;
        },
        120))
        << "the service refuses the next card";
    TradeBox* box = FreeTrade();
    ASSERT_NE(box, nullptr);
    // Still offered, because the popup has drawn this side's record and the cooldown was written
    // only on the service.
    ASSERT_TRUE(Buy(box)->interactable());
    TapAt(CanvasCentre(*Buy(box)->gameObject()));
    ASSERT_TRUE(StepUntil([&] { return !AlarmText().empty(); }, 120)) << log().Text();
    EXPECT_EQ(AlarmText().rfind("다음 광고는 3분 ", 0), 0u) << AlarmText();
    // Unlike after an advert that merely failed, the button stays locked here, and its price text
    // turns into the countdown.
    EXPECT_FALSE(Buy(box)->interactable());
    const std::string price = box->GetText(TradeBox::Texts::Text_Price)->text();
    EXPECT_EQ(price.rfind("03:0", 0), 0u) << "the countdown the service answered: " << price;
    EXPECT_EQ(Find("AdvertOverlay"), nullptr);
}

// Runs both tests over each transport, since refusals and failures have to read the same whether
// the call goes in process or over HTTP.
INSTANTIATE_TEST_SUITE_P(BothTransports, TradeAdvertTest,
                         ::testing::Values(AdTransport::InProcess, AdTransport::Http), AdTransportName);
