#include <gtest/gtest.h>

#include "engine/net/Http.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/economy/Shop_ADBox.h"
#include "game/present/UIManager.h"
#include "tests/game/economy/AdvertFixture.h"

namespace {

using Kind = Define::ADType;

class ShopADBoxTest : public AdvertTest {
protected:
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
    static std::string Label(Shop_ADBox* box) { return box->GetText(2)->text(); }
    static bool Touchable(Shop_ADBox* box) { return box->GetButton(0)->interactable(); }
    bool TapBox(Shop_ADBox* box) { return Tap(box->GetButton(0)->gameObject()->name()); }
    void Quiet() {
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
    const int gems = GameData::FreeAdvertDailyMax(Kind::Rewarded_Burngem, Managers::Data());
    const Case cases[] = {
        {"UI/SubItem/Shop_ADBox_Gold", "무료 금화", "금화 100~300개 받기", "1/1"},
        {"UI/SubItem/Shop_ADBox_Gem", "무료 보석", "보석 1~3개 받기",
         std::to_string(gems) + "/" + std::to_string(gems)},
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
    AdvertKit::Test().shows.push_back(AdvertKit::ScriptedShow::Rewarded);
    ASSERT_TRUE(TapBox(box));
    EXPECT_FALSE(Touchable(box)) << "the first tap locks the box";
    TapBox(box);
    ASSERT_TRUE(StepUntil([&] { return record().freeGoldCount_AD == 0; }, 600)) << log().Text();
    Quiet();
    const int64_t gained = Balance("BG") - before;
    EXPECT_GE(gained, 100);
    EXPECT_LE(gained, 300);
    EXPECT_EQ(ad().RewardedEvent_Burngold.Count(), 1u);
    EXPECT_EQ(log().Count("Rewarded_Burngold 보상"), 1);
    EXPECT_EQ(Label(box).size(), 5u) << Label(box);  // "mm:ss"
    EXPECT_EQ(Label(box)[2], ':');
    EXPECT_FALSE(Touchable(box));

    // The cooldown's end gives the box back with today's uses left; a tap then only locks it.
    record().delay_free_gold = 0.5f;
    StepSeconds(1);
    EXPECT_EQ(Label(box), "0/1");
    EXPECT_TRUE(Touchable(box));
    TapBox(box);
    Step(5);
    EXPECT_FALSE(Touchable(box));
    EXPECT_EQ(Find("AdvertOverlay"), nullptr);
}

TEST_P(ShopADBoxTest, AnAdvertThatDoesNotPayGivesTheBoxBack) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"closed early", [] { AdvertKit::Test().shows.push_back(AdvertKit::ScriptedShow::ClosedEarly); }},
        {"not loaded",
         [] {
             AdvertKit::Test().loads.push_back(AdvertKit::ScriptedLoad::NotLoaded);
             Managers::AD().rewarded.ClearGift(Kind::Rewarded_Burngold);
         }},
        {"offline", [] { engine::net::Http::SetOffline(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        Step(3);
        Shop_ADBox* box = Gold();
        const int64_t before = Balance("BG");
        ASSERT_TRUE(TapBox(box));
        EXPECT_FALSE(Touchable(box));
        EXPECT_TRUE(StepUntil([&] { return Touchable(box); }, 60)) << log().Text();
        EXPECT_EQ(record().freeGoldCount_AD, 1);
        EXPECT_FALSE(record().delay_free_gold_check);
        engine::net::Http::SetOffline(false);
        EXPECT_EQ(Balance("BG"), before);
        engine::GameObject::Destroy(box->gameObject());
        StepUntil([this] { return Settled(); }, 60);
    }
}

TEST_P(ShopADBoxTest, ABoxClosedWhileItsAdvertShowsReceivesNothing) {
    Shop_ADBox* box = Gold();
    ASSERT_TRUE(TapBox(box));
    ASSERT_TRUE(StepUntil([&] { return Find("AdvertOverlay") != nullptr; }, 30));
    engine::GameObject::Destroy(box->gameObject());
    Step();
    EXPECT_EQ(ad().RewardedEvent_Burngold.Count(), 0u);
    EXPECT_EQ(ad().NoReward(Kind::Rewarded_Burngold)->Count(), 0u);
    StepSeconds(6);
    ASSERT_TRUE(Tap("Btn_Close"));
    Quiet();
    EXPECT_EQ(record().freeGoldCount_AD, 1) << "no handler was left to take a use";
}

INSTANTIATE_TEST_SUITE_P(BothTransports, ShopADBoxTest,
                         ::testing::Values(AdTransport::InProcess, AdTransport::Http), AdTransportName);
