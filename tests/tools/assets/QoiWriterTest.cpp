/*
 * Checks the QOI encoder by a round trip. A surface is filled by a function of x and y, encoded in
 * memory, decoded by SDL_image and compared byte for byte with the source. The fills differ in how
 * neighbouring pixels relate, which is what decides the kind of QOI chunk an encoder can use. A
 * second test covers input that must be refused with a CookError.
 */
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "tools/cook/CookError.h"
#include "tools/cook/QoiWriter.h"
#include "tools/cook/SvgRasteriser.h"

namespace {

using Fill = std::function<SDL_Color(int x, int y)>;

// Calls fill once per pixel, row by row from the top, so a fill that keeps state, like the noise,
// gives a repeatable picture. Rows are stepped by pitch, which may be larger than w * 4.
cook::Surface Make(int w, int h, const Fill& fill) {
    cook::Surface s = cook::MakeRgbaSurface(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const SDL_Color c = fill(x, y);
            auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
    return s;
}

// Decoded by SDL_image, as the game loads its sheets, and compared pixel for pixel.
TEST(QoiWriter, SdlImageReadsBackEveryPixel) {
    struct Case {
        const char* what;
        int w, h;
        Fill fill;
    };
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<uint8_t>(seed >> 24);
    };
    const Case cases[] = {
        {"runs longer than a chunk, across rows", 50, 7,
         [](int x, int y) {
             // Three rows of 50 make 150 equal pixels, more than the 62 that one QOI run can hold.
             // Below them only alpha changes.
             return y < 3 ? SDL_Color{0, 0, 0, 255}
                          : SDL_Color{10, 20, 30, static_cast<Uint8>(x < 25 ? 255 : 0)};
         }},
        {"small steps that wrap around", 64, 2,
         [](int x, int y) {
             const auto v = static_cast<Uint8>(254 + x + y);  // 254, 255, 0, 1, ...
             return SDL_Color{v, static_cast<Uint8>(v - 1), static_cast<Uint8>(v + 1), 200};
         }},
        {"larger steps of green with red and blue near it", 40, 3,
         [](int x, int y) {
             // Green moves by 29 along a row, too far for the smallest difference chunk, while red
             // and blue move with it.
             const auto g = static_cast<Uint8>(x * 29 + y);
             return SDL_Color{static_cast<Uint8>(g + 5), g, static_cast<Uint8>(g - 7), 255};
         }},
        {"jumps, alpha changes and colours seen before", 30, 4,
         [](int x, int y) {
             static const SDL_Color palette[] = {
                 {255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 0}, {12, 200, 99, 255}, {255, 255, 255, 1}};
             // Along a row the index moves by 7 % 5 = 2, giving 0, 2, 4, 1, 3: neighbours differ,
             // but each colour soon returns.
             return palette[(x * 7 + y * 3) % 5];
         }},
        {"noise", 33, 17,
         [&](int, int) {
             return SDL_Color{next(), next(), next(), next()};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cook::Surface source = Make(c.w, c.h, c.fill);
        const std::vector<uint8_t> qoi = cook::EncodeQoi(source.get());
        // The stream reads from qoi's own memory, so the vector must outlive the load. The 1
        // passed to IMG_Load_RW makes it close the stream.
        SDL_RWops* rw = SDL_RWFromConstMem(qoi.data(), static_cast<int>(qoi.size()));
        cook::Surface loaded(IMG_Load_RW(rw, 1));
        ASSERT_TRUE(loaded) << IMG_GetError();
        cook::Surface decoded(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
        ASSERT_EQ(decoded->w, c.w);
        ASSERT_EQ(decoded->h, c.h);
        // Mismatches are counted so that a broken case reports one failure, not one per byte.
        int wrong = 0;
        for (int y = 0; y < c.h; ++y) {
            const auto* a = static_cast<const uint8_t*>(source->pixels) + y * source->pitch;
            const auto* b = static_cast<const uint8_t*>(decoded->pixels) + y * decoded->pitch;
            for (int i = 0; i < c.w * 4; ++i) {
                wrong += a[i] != b[i];
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(QoiWriter, RefusesWhatItCannotEncode) {
    cook::Surface rgb(SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 24, SDL_PIXELFORMAT_RGB24));
    EXPECT_THROW(cook::EncodeQoi(rgb.get()), cook::CookError);
    EXPECT_THROW(cook::EncodeQoi(nullptr), cook::CookError);
}

}  // namespace
