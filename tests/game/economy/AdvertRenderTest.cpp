#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/render/Renderer.h"
#include "engine/resource/Resources.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/economy/AdvertOverlay.h"
#include "game/economy/Shop_ADBox.h"
#include "game/present/UIManager.h"
#include "tests/game/economy/AdvertFixture.h"

// The advert overlay and the shop's free boxes drawn by the software renderer at the reference size.
// With BUNGEO_SCREENSHOT_DIR set, each picture is also written there as PNG.
namespace {

struct Pixel {
    int r, g, b;
};

class AdvertRenderTest : public AdvertTest {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("adverts", 0, 0, 1080, 1920, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        engine::RendererOptions options;
        options.software = true;
        options.drawEveryFrame = false;
        std::string error;
        ASSERT_TRUE(engine::Renderer::Init(window, options, error)) << error;
        AdvertTest::SetUp();
    }
    void TearDown() override {
        if (frame) {
            SDL_FreeSurface(frame);
        }
        AdvertTest::TearDown();
        engine::Renderer::Shutdown();
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void Draw(const char* name) {
        if (frame) {
            SDL_FreeSurface(frame);
        }
        frame = engine::Renderer::RenderReferenceFrame();
        ASSERT_NE(frame, nullptr);
        if (const char* dir = std::getenv("BUNGEO_SCREENSHOT_DIR")) {
            EXPECT_TRUE(engine::SaveSurfacePng(frame, std::string(dir) + "/" + name + ".png"));
        }
    }
    /// The drawn pixel under a canvas point (origin at the centre, y up).
    Pixel At(engine::Vector2 p) const {
        const int x = static_cast<int>(p.x + 540), y = static_cast<int>(960 - p.y);
        Uint32 v = static_cast<const Uint32*>(frame->pixels)[y * (frame->pitch / 4) + x];
        return {static_cast<int>((v >> 16) & 0xff), static_cast<int>((v >> 8) & 0xff),
                static_cast<int>(v & 0xff)};
    }

    SDL_Window* window = nullptr;
    SDL_Surface* frame = nullptr;
};

}  // namespace

TEST_P(AdvertRenderTest, ARewardedCardWithItsCountdown) {
    Managers::AD().Play(Define::ADType::Rewarded_Burngold);
    ASSERT_TRUE(StepUntil([&] { return Find("AdvertOverlay") != nullptr; }, 30));
    StepSeconds(1.5f);
    Draw("advert_rewarded");
    auto* overlay = Find("AdvertOverlay")->GetComponent<AdvertOverlay>();
    EXPECT_EQ(overlay->GetText(2)->text(), "4");
    // The card's picture fills its frame inside the cream panel: its dark night sky at the top,
    // not the panel's cream and not the white placeholder.
    const Pixel sky = At({0, 480});
    EXPECT_LT(sky.r + sky.g + sky.b, 300) << sky.r << "," << sky.g << "," << sky.b;
    const Pixel panel = At({-440, -450});
    EXPECT_GT(panel.r + panel.g + panel.b, 600);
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
    Draw("shop_free_boxes");
    EXPECT_EQ(Find("Shop_ADBox_Gold")->GetComponent<Shop_ADBox>()->GetText(2)->text(), "1/1");
    EXPECT_EQ(Find("Shop_ADBox_Gem")->GetComponent<Shop_ADBox>()->GetText(2)->text().substr(0, 3), "02:");
}

INSTANTIATE_TEST_SUITE_P(InProcess, AdvertRenderTest, ::testing::Values(AdTransport::InProcess),
                         AdTransportName);
