#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/render/Renderer.h"

namespace test {

/// The colour of one drawn pixel.
struct Pixel {
    int r, g, b;
    int Brightness() const { return r + g + b; }
};

/// A rectangle of the canvas (origin at the centre, y up).
struct Area {
    engine::Vector2 min, max;
    static Area Around(engine::Vector2 centre, engine::Vector2 size) {
        return {centre - size / 2.f, centre + size / 2.f};
    }
    /// Where an object's rectangle is drawn.
    static Area Of(const engine::GameObject& object) {
        engine::Vector2 corners[4];
        object.transform()->GetRootCorners(corners);
        return {corners[0], corners[2]};
    }
};

/// A drawn picture kept to compare a later one with.
struct Kept {
    int w = 0, h = 0;
    std::vector<Uint32> pixels;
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

    /// The picture drawn last, kept.
    Kept Keep() const {
        Kept kept;
        if (!frame) {
            ADD_FAILURE() << "nothing drawn to keep";
            return kept;
        }
        kept.w = frame->w;
        kept.h = frame->h;
        kept.pixels.resize(static_cast<size_t>(kept.w) * static_cast<size_t>(kept.h));
        for (int y = 0; y < kept.h; ++y) {
            for (int x = 0; x < kept.w; ++x) {
                kept.pixels[static_cast<size_t>(y * kept.w + x)] = Raw(x, y);
            }
        }
        return kept;
    }
    /// The share (0 to 1) of the pixels of `area` that the last picture draws differently from `before`
    /// (a channel off by more than 24).
    double Changed(const Kept& before, Area area) const {
        int changed = 0, total = 0;
        ForEach(area, [&](int x, int y) {
            const Uint32 a = Raw(x, y), b = before.pixels[static_cast<size_t>(y * before.w + x)];
            ++total;
            for (int shift : {0, 8, 16}) {
                if (std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff)) >
                    24) {
                    ++changed;
                    break;
                }
            }
        });
        return total ? static_cast<double>(changed) / total : 0;
    }
    /// The share (0 to 1) of the pixels of `area` in the last picture for which `test(Pixel)` holds.
    template <class Test>
    double ShareOf(Area area, Test test) const {
        int hits = 0, total = 0;
        ForEach(area, [&](int x, int y) {
            const Uint32 v = Raw(x, y);
            ++total;
            hits += test(Pixel{static_cast<int>((v >> 16) & 0xff), static_cast<int>((v >> 8) & 0xff),
                               static_cast<int>(v & 0xff)})
                        ? 1
                        : 0;
        });
        return total ? static_cast<double>(hits) / total : 0;
    }
    /// The mean colour over `area` of the last picture.
    Pixel Mean(Area area) const {
        long r = 0, g = 0, b = 0, n = 0;
        ForEach(area, [&](int x, int y) {
            const Uint32 v = Raw(x, y);
            r += (v >> 16) & 0xff;
            g += (v >> 8) & 0xff;
            b += v & 0xff;
            ++n;
        });
        if (n == 0) {
            return {0, 0, 0};
        }
        return {static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
    }

    /// The area of the last picture in greyscale (luma 0–255), averaged over `cells` × `cells`
    /// equal cells, row by row from the top: what the area shows without its colours.
    std::vector<int> GreyCells(Area area, int cells) const {
        std::vector<long> sum(static_cast<size_t>(cells * cells), 0), count(sum.size(), 0);
        const int x0 = static_cast<int>(std::floor(area.min.x + 540)),
                  y0 = static_cast<int>(std::floor(960 - area.max.y));
        const int w = std::max(1, static_cast<int>(std::ceil(area.max.x - area.min.x)));
        const int h = std::max(1, static_cast<int>(std::ceil(area.max.y - area.min.y)));
        ForEach(area, [&](int x, int y) {
            const Uint32 v = Raw(x, y);
            const int luma = (299 * static_cast<int>((v >> 16) & 0xff) +
                              587 * static_cast<int>((v >> 8) & 0xff) + 114 * static_cast<int>(v & 0xff)) /
                             1000;
            const int cx = std::min(cells - 1, (x - x0) * cells / w),
                      cy = std::min(cells - 1, (y - y0) * cells / h);
            const size_t i = static_cast<size_t>(std::max(0, cy) * cells + std::max(0, cx));
            sum[i] += luma;
            ++count[i];
        });
        std::vector<int> out(sum.size(), 0);
        for (size_t i = 0; i < sum.size(); ++i) {
            out[i] = count[i] ? static_cast<int>(sum[i] / count[i]) : 0;
        }
        return out;
    }
    /// With BUNGEO_SCREENSHOT_DIR set, writes the last picture in greyscale as `name`.png.
    void SaveGrey(const char* name) const {
        const char* dir = std::getenv("BUNGEO_SCREENSHOT_DIR");
        if (!dir || !frame) {
            return;
        }
        SDL_Surface* grey = SDL_ConvertSurface(frame, frame->format, 0);
        ASSERT_NE(grey, nullptr);
        for (int y = 0; y < grey->h; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(grey->pixels) + y * grey->pitch);
            for (int x = 0; x < grey->w; ++x) {
                const Uint32 v = row[x];
                const Uint32 l =
                    (299 * ((v >> 16) & 0xff) + 587 * ((v >> 8) & 0xff) + 114 * (v & 0xff)) / 1000;
                row[x] = (v & 0xff000000u) | (l << 16) | (l << 8) | l;
            }
        }
        EXPECT_TRUE(engine::SaveSurfacePng(grey, std::string(dir) + "/" + name + ".png"));
        SDL_FreeSurface(grey);
    }

private:
    Uint32 Raw(int x, int y) const {
        return static_cast<const Uint32*>(frame->pixels)[y * (frame->pitch / 4) + x];
    }
    // Visits the picture's pixels inside `area`; an area off the picture, or nothing drawn, fails.
    template <class Fn>
    void ForEach(Area area, Fn fn) const {
        const int x0 = static_cast<int>(std::floor(area.min.x + 540)),
                  x1 = static_cast<int>(std::ceil(area.max.x + 540));
        const int y0 = static_cast<int>(std::floor(960 - area.max.y)),
                  y1 = static_cast<int>(std::ceil(960 - area.min.y));
        if (!frame || x0 < 0 || y0 < 0 || x1 > frame->w || y1 > frame->h || x0 >= x1 || y0 >= y1) {
            ADD_FAILURE() << "area (" << area.min.x << ", " << area.min.y << ") – (" << area.max.x << ", "
                          << area.max.y << ") is not on the drawn picture";
            return;
        }
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                fn(x, y);
            }
        }
    }

    SDL_Window* window = nullptr;
    SDL_Surface* frame = nullptr;
};

}  // namespace test
