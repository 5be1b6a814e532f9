#pragma once

#include <SDL.h>

#include <cstdio>
#include <string>

#include "engine/render/Renderer.h"

namespace bench {

/// A hidden 1080 x 1920 window on SDL's dummy driver with our renderer on the software renderer:
/// the set-up of the render figures. Closes everything again when it goes.
class SoftwareWindow {
public:
    SoftwareWindow() {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
            return;
        }
        window_ = SDL_CreateWindow("bench", 0, 0, 1080, 1920, SDL_WINDOW_HIDDEN);
        engine::RendererOptions options;
        options.software = true;
        options.drawEveryFrame = false;
        std::string error;
        if (!window_ || !engine::Renderer::Init(window_, options, error)) {
            std::fprintf(stderr, "renderer: %s %s\n", error.c_str(), SDL_GetError());
            return;
        }
        ready_ = true;
    }
    ~SoftwareWindow() {
        engine::Renderer::Shutdown();
        if (window_) {
            SDL_DestroyWindow(window_);
        }
        SDL_Quit();
    }
    SoftwareWindow(const SoftwareWindow&) = delete;
    SoftwareWindow& operator=(const SoftwareWindow&) = delete;

    bool ready() const { return ready_; }
    SDL_Window* window() const { return window_; }

private:
    SDL_Window* window_ = nullptr;
    bool ready_ = false;
};

}  // namespace bench
