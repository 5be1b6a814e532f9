// The level-up selection drawn by the software renderer at the reference size: mid-reveal and with
// a box chosen. With BUNGEO_SCREENSHOT_DIR set, the pictures are written there as PNG.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/render/Renderer.h"
#include "engine/time/Time.h"
#include "game/skills/SkillManager.h"
#include "game/views/popups/Popup_Select.h"
#include "game/views/popups/SelectBox.h"
#include "tests/game/screens/ScreensFixture.h"

namespace {

class SelectionRenderTest : public SceneTest {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("selection", 0, 0, 1080, 1920, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        engine::RendererOptions options;
        options.software = true;
        options.drawEveryFrame = false;
        std::string error;
        ASSERT_TRUE(engine::Renderer::Init(window, options, error)) << error;
    }
    void TearDown() override {
        if (frame) {
            SDL_FreeSurface(frame);
        }
        engine::World::Get().Reset();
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
    /// Brightness (r + g + b) of the drawn pixel under a canvas point (origin at the centre, y up).
    int Brightness(engine::Vector2 p) const {
        const int x = static_cast<int>(p.x + 540), y = static_cast<int>(960 - p.y);
        Uint32 v = static_cast<const Uint32*>(frame->pixels)[y * (frame->pitch / 4) + x];
        return static_cast<int>(((v >> 16) & 0xff) + ((v >> 8) & 0xff) + (v & 0xff));
    }

    Popup_Select* OpenSelection() {
        StartDay();
        Managers::Game().SaveData()->pickCount = 1;
        Managers::Game().SaveData()->refreshCount = 1;
        Managers::Skill().skillTable.ReSeed(3);
        Managers::Game().ChangeSequence(GameManager::GameSequence::Levelup);
        h.Step();
        return dynamic_cast<Popup_Select*>(Managers::UI().TopPopup());
    }

    SDL_Window* window = nullptr;
    SDL_Surface* frame = nullptr;
};

TEST_F(SelectionRenderTest, TheBoxesOpenOneAfterAnother) {
    Popup_Select* popup = OpenSelection();
    ASSERT_NE(popup, nullptr);
    h.StepSeconds(0.9f);
    Draw("levelup_reveal");
    std::vector<SelectBox*> boxes = popup->Boxes();
    ASSERT_EQ(boxes.size(), 4u);
    // Near the top of each box: the first ones are open (the cream frame), the last still covered.
    auto top = [&](SelectBox* box) {
        return test::Harness::CanvasCentre(*box->gameObject()) + engine::Vector2{0, 40};
    };
    EXPECT_GT(Brightness(top(boxes[0])), 500);
    EXPECT_LT(Brightness(top(boxes[3])), 300);
}

TEST_F(SelectionRenderTest, AChosenBoxShowsItsDescription) {
    Popup_Select* popup = OpenSelection();
    ASSERT_NE(popup, nullptr);
    h.StepSeconds(2.1f);
    h.TapAt(test::Harness::CanvasCentre(*popup->Boxes()[1]->gameObject()));
    h.Step();
    Draw("levelup_chosen");
    EXPECT_TRUE(popup->GetObject(Popup_Select::Objects::Body)->activeSelf());
}

}  // namespace
