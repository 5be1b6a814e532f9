#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/Renderer.h"

namespace test {

/// The colour of one drawn pixel.
struct Pixel {
    int r, g, b;
    int Brightness() const { return r + g + b; }
};

/// A hidden 1080 × 1920 window with the game's renderer on SDL's software renderer, for render
/// tests. `Draw` renders the world at the reference size and, with BUNGEO_SCREENSHOT_DIR set, writes
/// the picture there as `name`.png (the series a person looks at). Call `Open` in SetUp (inside
/// ASSERT_NO_FATAL_FAILURE) and `Close` in TearDown, after the world has been reset.
class ReferenceScreen {
public:
    void Open(const char* title) {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow(title, 0, 0, 1080, 1920, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        engine::RendererOptions options;
        options.software = true;
        options.drawEveryFrame = false;
        std::string error;
        ASSERT_TRUE(engine::Renderer::Init(window, options, error)) << error;
    }
    void Close() {
        if (frame) {
            SDL_FreeSurface(frame);
            frame = nullptr;
        }
        engine::Renderer::Shutdown();
        if (window) {
            SDL_DestroyWindow(window);
            window = nullptr;
        }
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
    /// A point off the picture, or asked before anything was drawn, fails the test and reads black.
    Pixel At(engine::Vector2 p) const {
        const int x = static_cast<int>(std::floor(p.x + 540)), y = static_cast<int>(std::floor(960 - p.y));
        if (!frame || x < 0 || y < 0 || x >= frame->w || y >= frame->h) {
            ADD_FAILURE() << "pixel (" << p.x << ", " << p.y << ") is not on the drawn picture";
            return {0, 0, 0};
        }
        Uint32 v = static_cast<const Uint32*>(frame->pixels)[y * (frame->pitch / 4) + x];
        return {static_cast<int>((v >> 16) & 0xff), static_cast<int>((v >> 8) & 0xff),
                static_cast<int>(v & 0xff)};
    }

private:
    SDL_Window* window = nullptr;
    SDL_Surface* frame = nullptr;
};

}  // namespace test
