// The gas-shortage popup's free trade, paid by a rewarded advert: an advert that does not pay gives
// the button back at once, and one that could not be shown says so.

#include <gtest/gtest.h>

#include <functional>

#include "engine/net/Http.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/present/UIManager.h"
#include "game/present/UI_Popup.h"
#include "game/views/effects/Alarm.h"
#include "game/views/shop/TradeBox.h"
#include "tests/game/economy/AdvertFixture.h"

namespace {

using Kind = Define::ADType;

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
        TradeBox* box =
            boxes ? boxes->GetChild(static_cast<int>(Define::TradeBoxType::AD))->GetComponent<TradeBox>()
                  : nullptr;
        EXPECT_NE(box, nullptr);
        return box;
    }
    static engine::Button* Buy(TradeBox* box) { return box->GetButton(TradeBox::Buttons::Btn_Buy); }
    std::string AlarmText() const {
        engine::GameObject* text = Find("Text_Alarm");
        return text ? text->GetComponent<engine::Text>()->text() : std::string();
    }
};

}  // namespace

TEST_P(TradeAdvertTest, AnAdvertThatDoesNotPayGivesTheButtonBackAndOneNotShownSaysWhy) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool told;  // the "no advert now" banner
    };
    const Case cases[] = {
        {"stopped early (그만 보기)",
         [] { AdvertKit::Test().shows.push_back(AdvertKit::ScriptedShow::ClosedEarly); }, false},
        {"none to show",
         [] {
             AdvertKit::Test().loads.push_back(AdvertKit::ScriptedLoad::NotLoaded);
             Managers::AD().rewarded.ClearGift(Kind::Rewarded_Firegas);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        Step(3);
        TradeBox* box = FreeTrade();
        ASSERT_NE(box, nullptr);
        const int gas = Managers::Game().fireGas();
        ASSERT_TRUE(Buy(box)->interactable());
        TapAt(CanvasCentre(*Buy(box)->gameObject()));
        EXPECT_FALSE(Buy(box)->interactable());
        EXPECT_TRUE(StepUntil([&] { return Buy(box)->interactable(); }, 120))
            << "the popup stays open and its button comes back without reopening it";
        EXPECT_EQ(AlarmText() == Alarm::AlarmText(Define::AlarmType::ADLoadFailed, 0), c.told) << AlarmText();
        EXPECT_EQ(Managers::Game().fireGas(), gas);
        Managers::UI().CloseAllPopupUI();
        StepSeconds(Alarm::kShowTime + 0.2f);
        StepUntil([this] { return Settled(); }, 60);
    }
}

INSTANTIATE_TEST_SUITE_P(BothTransports, TradeAdvertTest,
                         ::testing::Values(AdTransport::InProcess, AdTransport::Http), AdTransportName);
