/*
 * Renders the world into a surface through a hidden window and reads brightness back from it. Open
 * notes the video start and the window as it gets them, so the destructor can clean up after an
 * Open that stopped halfway. Each Draw replaces the picture that BrightnessAt reads.
 */
#include "tests/support/SoftwareScreen.h"

#include <SDL.h>

#include <cstdlib>

#include "engine/core/World.h"
#include "engine/render/Renderer.h"

namespace test {

SoftwareScreen::~SoftwareScreen() {
    if (frame_) {
        SDL_FreeSurface(frame_);
    }
    if (window_) {
        // The views go before the renderer that holds their textures.
        engine::World::Get().Reset();
        engine::Renderer::Shutdown();
        SDL_DestroyWindow(window_);
    }
    if (videoStarted_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

bool SoftwareScreen::Open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return false;
    }
    videoStarted_ = true;
    window_ = SDL_CreateWindow("test", 0, 0, 1080, 1920, SDL_WINDOW_HIDDEN);
    if (!window_) {
        error = SDL_GetError();
        return false;
    }
    engine::RendererOptions options;
    options.software = true;
    options.drawEveryFrame = false;
    return engine::Renderer::Init(window_, options, error);
}

bool SoftwareScreen::Draw(const std::string& name) {
    if (frame_) {
        SDL_FreeSurface(frame_);
    }
    frame_ = engine::Renderer::RenderReferenceFrame();
    if (!frame_) {
        return false;
    }
    const char* dir = std::getenv("BUNGEO_SCREENSHOT_DIR");
    return !dir || engine::SaveSurfacePng(frame_, std::string(dir) + "/" + name + ".png");
}

int SoftwareScreen::BrightnessAt(int x, int y) const {
    // Before a picture exists, or outside it, the answer is -1, which cannot be mistaken for
    // black, whose sum is 0.
    if (!frame_ || x < 0 || y < 0 || x >= frame_->w || y >= frame_->h) {
        return -1;
    }
    // The pitch counts bytes and may include padding, so a row is pitch / 4 pixels long, not w. A
    // pixel of 0x102030 sums to 16 + 32 + 48 = 96.
    const Uint32 v = static_cast<const Uint32*>(frame_->pixels)[y * (frame_->pitch / 4) + x];
    return static_cast<int>(((v >> 16) & 0xff) + ((v >> 8) & 0xff) + (v & 0xff));
}

}  // namespace test
