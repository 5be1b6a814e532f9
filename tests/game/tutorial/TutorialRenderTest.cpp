#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/render/Renderer.h"
#include "engine/tween/Tweens.h"
#include "tests/game/tutorial/TutorialFixture.h"

// The tutorial drawn by the software renderer at the reference size. With BUNGEO_SCREENSHOT_DIR
// set, every picture is also written there as PNG: the series a person looks at.
namespace {

class TutorialRenderTest : public TutorialFixture {
protected:
    void SetUp() override {
        TutorialFixture::SetUp();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("tutorial", 0, 0, 1080, 1920, SDL_WINDOW_HIDDEN);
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
        TutorialFixture::TearDown();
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
    /// The brightness of the drawn pixel under a canvas point (origin top left, y down).
    int BrightnessAt(int x, int y) const {
        Uint32 v = static_cast<const Uint32*>(frame->pixels)[y * (frame->pitch / 4) + x];
        return static_cast<int>(((v >> 16) & 0xff) + ((v >> 8) & 0xff) + (v & 0xff));
    }

    SDL_Window* window = nullptr;
    SDL_Surface* frame = nullptr;
};

}  // namespace

TEST_F(TutorialRenderTest, TheSpeakerTypesHisLinesOnACreamPanel) {
    OpenTutorial();
    StepSeconds(1.1f);
    Draw("tutorial_welcome");
    // The panel is cream under its dark text, low on the screen.
    EXPECT_GT(BrightnessAt(900, 1600), 660);

    PassTo(Step_::Fire);
    StepSeconds(1.1f);
    Draw("tutorial_fire_table");
}

TEST_F(TutorialRenderTest, ThePanThatTheDoughLinePointsAtPulses) {
    OpenTutorial();
    PassTo(Step_::Dough);
    ReadLine();
    StepSeconds(0.3f);
    Draw("tutorial_pan_pulse");
}
