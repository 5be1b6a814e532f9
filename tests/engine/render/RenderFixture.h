/*
 * Shared ground for the render tests: a fixture that opens a hidden window with a software
 * renderer on an empty world, helpers that build canvases and rectangles, and helpers that read
 * pixels back. A test builds its objects, has the renderer produce a surface, wraps it in Frame
 * and compares pixels at canvas points. The pixel readers check no bounds, so callers must stay
 * inside the surface.
 */
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"

namespace engine::test {

struct Rgba {
    int r, g, b, a;
    bool operator==(const Rgba&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Rgba& c) {
    return os << "rgba(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
}

/// Reads one pixel of an ARGB8888 surface.
inline Rgba PixelAt(SDL_Surface* s, int x, int y) {
    // Pitch is in bytes and may include padding, so the row step in pixels is pitch / 4, not the
    // width.
    Uint32 p = static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
    return {static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff), static_cast<int>(p & 0xff),
            static_cast<int>(p >> 24)};
}

/// The pixel of a reference frame under a canvas point (origin at the centre, y up).
inline Rgba CanvasPixel(SDL_Surface* frame, float x, float y) {
    // Fits a 1080 x 1920 surface only: (0, 0) is pixel (540, 960) and (-540, 960) is pixel (0, 0).
    // At y = -960 the row would be 1920, one past the last.
    return PixelAt(frame, static_cast<int>(x + 540), static_cast<int>(960 - y));
}

// Allows for rounding in scaling and blending. Alpha is not compared.
inline bool Near(Rgba a, Rgba b, int tolerance = 3) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

/// A dummy-driver window with the software renderer, and a fresh world per test.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        World::Get().Reset();
        OpenWindow(1080, 1920);
    }
    void TearDown() override {
        // Objects go first, while the renderer still exists, then the renderer, and its window
        // last.
        World::Get().Reset();
        Renderer::Shutdown();
        if (window_) {
            SDL_DestroyWindow(window_);
            window_ = nullptr;
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // May be called again in a test to change the size. That starts a new renderer, so references
    // into the old one, such as its text cache, must be fetched afterwards. The assertions here
    // leave only this method, not the calling test.
    void OpenWindow(int w, int h) {
        Renderer::Shutdown();
        if (window_) {
            SDL_DestroyWindow(window_);
        }
        window_ = SDL_CreateWindow("test", 0, 0, w, h, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        RendererOptions options;
        options.software = true;
        // Lets the renderer skip unchanged frames, which the frame skip test relies on.
        options.drawEveryFrame = false;
        std::string error;
        ASSERT_TRUE(Renderer::Init(window_, options, error)) << error;
    }

    /// A root canvas filling the reference resolution.
    GameObject* MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0) {
        GameObject* go = GameObject::Create(name);
        go->AddComponent<Canvas>()->SetSortingOrder(sortingOrder);
        return go;
    }
    /// A child of `parent` with a centred rectangle of `size` at `position`.
    GameObject* MakeRect(GameObject* parent, const std::string& name, Vector2 size, Vector2 position = {}) {
        GameObject* go = GameObject::Create(name, parent->transform());
        go->transform()->SetSizeDelta(size);
        go->transform()->SetAnchoredPosition(position);
        return go;
    }
    /// A child stretched over the whole of `parent`.
    GameObject* MakeStretched(GameObject* parent, const std::string& name) {
        GameObject* go = GameObject::Create(name, parent->transform());
        go->transform()->SetAnchorMin({0, 0});
        go->transform()->SetAnchorMax({1, 1});
        go->transform()->SetSizeDelta({0, 0});
        return go;
    }

    // Owns the surface it is given and frees it at the end of the scope. Copying is deleted
    // because two owners would free it twice.
    struct Frame {
        SDL_Surface* s = nullptr;
        explicit Frame(SDL_Surface* surface) : s(surface) {}
        ~Frame() { SDL_FreeSurface(s); }
        Frame(const Frame&) = delete;
        Frame& operator=(const Frame&) = delete;
        SDL_Surface* operator->() const { return s; }
        operator SDL_Surface*() const { return s; }
    };

    SDL_Window* window_ = nullptr;
};

}  // namespace engine::test
