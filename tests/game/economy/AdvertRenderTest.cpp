#include <gtest/gtest.h>

#include <string>

#include "engine/resource/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/economy/AdvertKit.h"
#include "game/economy/AdvertOverlay.h"
#include "game/economy/Shop_ADBox.h"
#include "game/present/UIManager.h"
#include "tests/game/economy/AdvertFixture.h"
#include "tests/support/ReferenceScreen.h"

// The advert overlay and the shop's free boxes drawn by the software renderer at the reference size.
// With BUNGEO_SCREENSHOT_DIR set, each picture is also written there as PNG.
namespace {

class AdvertRenderTest : public AdvertTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(screen.Open("adverts"));
        AdvertTest::SetUp();
    }
    void TearDown() override {
        AdvertTest::TearDown();
        screen.Close();
    }

    test::ReferenceScreen screen;
};

}  // namespace

TEST_P(AdvertRenderTest, ARewardedCardWithItsCountdown) {
    Managers::AD().Play(Define::ADType::Rewarded_Burngold);
    ASSERT_TRUE(StepUntil([&] { return Find("AdvertOverlay") != nullptr; }, 30));
    StepSeconds(1.5f);
    screen.Draw("advert_rewarded");
    auto* overlay = Find("AdvertOverlay")->GetComponent<AdvertOverlay>();
    EXPECT_EQ(overlay->GetText(2)->text(), "4");
    // The card's picture fills its frame inside the cream panel: its dark night sky at the top,
    // not the panel's cream and not the white placeholder.
    const test::Pixel sky = screen.At({0, 480});
    EXPECT_LT(sky.r + sky.g + sky.b, 300) << sky.r << "," << sky.g << "," << sky.b;
    const test::Pixel panel = screen.At({-440, -450});
    EXPECT_GT(panel.r + panel.g + panel.b, 600);
    // Drawn in its own colours, not darkened by a tint: its light parts (the pastries, the
    // lettering) are as light as the card has them.
    const test::Area card = test::Area::Of(*Find("AdvertOverlay")->Find("Panel/Img_Card"));
    EXPECT_GT(screen.ShareOf(card, [](test::Pixel p) { return p.Brightness() > 450; }), 0.02)
        << "the card is drawn darkened";
}

TEST_P(AdvertRenderTest, TheShopsFreeBoxes) {
    // The shop's Free tab: a cream popup over the title screen, the two boxes on it.
    Managers::UI().ClosePopupUI();  // the first launch's update notes
    Step(2);
    engine::GameObject* popup = Find("@UI_Root/Popup");
    engine::GameObject* shop = engine::GameObject::Create("ShopBackdrop", popup->transform());
    Managers::UI().SetCanvas(shop, true);
    shop->transform()->SetSizeDelta({960, 760});
    auto* backdrop = shop->AddComponent<engine::Image>();
    backdrop->SetSprite(engine::Resources::LoadSprite("Sprites/UI/UI_Kit:Popup"));
    backdrop->SetType(engine::Image::Type::Sliced);
    int y = 120;
    for (const char* path : {"UI/SubItem/Shop_ADBox_Gold", "UI/SubItem/Shop_ADBox_Gem"}) {
        engine::GameObject* box = Instantiate(path, popup);
        ASSERT_NE(box, nullptr);
        Managers::UI().SetCanvas(box, true);
        box->transform()->SetAnchoredPosition({0, static_cast<float>(y)});
        box->GetComponent<Shop_ADBox>()->Init();
        y -= 280;
    }
    // The gem box after a reward: its cooldown shows instead of the counter.
    record().delay_free_gem_check = true;
    record().delay_free_gem = 125;
    Find("Shop_ADBox_Gem")->GetComponent<Shop_ADBox>()->Init();
    Step(2);
    screen.Draw("shop_free_boxes");
    EXPECT_EQ(Find("Shop_ADBox_Gold")->GetComponent<Shop_ADBox>()->GetText(2)->text(), "1/1");
    EXPECT_EQ(Find("Shop_ADBox_Gem")->GetComponent<Shop_ADBox>()->GetText(2)->text().substr(0, 3), "02:");

    // No advert to show for the gold box: the banner says so and the box names it while it waits.
    AdvertKit::Test().loads.push_back(AdvertKit::ScriptedLoad::NotLoaded);
    Managers::AD().rewarded.ClearGift(Define::ADType::Rewarded_Burngold);
    Step(3);
    auto* gold = Find("Shop_ADBox_Gold")->GetComponent<Shop_ADBox>();
    ASSERT_TRUE(Tap(gold->GetButton(0)->gameObject()->name()));
    ASSERT_TRUE(StepUntil([&] { return Managers::UI().AlarmRoot()->childCount() > 0; }, 120));
    StepSeconds(0.3f);
    screen.Draw("shop_free_boxes_no_advert");
    EXPECT_EQ(gold->GetText(2)->text(), "광고 없음 · 잠시 후 다시");
}

INSTANTIATE_TEST_SUITE_P(InProcess, AdvertRenderTest, ::testing::Values(AdTransport::InProcess),
                         AdTransportName);
