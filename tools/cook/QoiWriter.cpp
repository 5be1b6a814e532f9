/*
 * Turns a surface into QOI bytes in a single pass, giving each pixel the first encoding that fits:
 * a run, a table index, a small difference or full colour. The choice rests on state that a
 * decoder rebuilds as it reads, namely the previous pixel and a table of 64 recent colours. Both
 * must therefore start and change exactly as the format prescribes, or later pixels decode
 * wrongly.
 */
#include "tools/cook/QoiWriter.h"

#include <SDL2/SDL.h>

#include <array>
#include <cstring>

#include "tools/cook/CookError.h"

namespace cook {

namespace {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
};

// Gives the colour's slot in the table. Opaque black, for instance, gives 255 * 11 = 2805, and
// 2805 % 64 = 53.
int IndexOf(Rgba p) {
    return (p.r * 3 + p.g * 5 + p.b * 7 + p.a * 11) % 64;
}

// Most significant byte first: 300 becomes 00 00 01 2c.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(v >> shift));
    }
}

constexpr uint8_t kOpIndex = 0x00, kOpDiff = 0x40, kOpLuma = 0x80, kOpRun = 0xc0, kOpRgb = 0xfe,
                  kOpRgba = 0xff;
// Runs are stored as length minus one, so 62 gives 0xfd. A length of 63 would give 0xfe, which is
// kOpRgb.
constexpr int kMaxRun = 62;

}  // namespace

std::vector<uint8_t> EncodeQoi(const SDL_Surface* rgba) {
    if (!rgba || rgba->format->format != SDL_PIXELFORMAT_RGBA32 || rgba->w <= 0 || rgba->h <= 0) {
        throw CookError("a QOI image needs a non-empty RGBA32 surface");
    }
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(rgba->w) * static_cast<size_t>(rgba->h) + 64);
    out.insert(out.end(), {'q', 'o', 'i', 'f'});
    Put32(out, static_cast<uint32_t>(rgba->w));
    Put32(out, static_cast<uint32_t>(rgba->h));
    out.push_back(4);  // channels: RGBA
    out.push_back(0);  // colour space: sRGB with linear alpha

    std::array<Rgba, 64> seen{};
    Rgba previous{0, 0, 0, 255};
    int run = 0;
    const auto* base = static_cast<const uint8_t*>(rgba->pixels);
    for (int y = 0; y < rgba->h; ++y) {
        // Rows are located by pitch, since they may be padded beyond w * 4 bytes. A run carries on
        // from one row to the next.
        const uint8_t* row = base + static_cast<size_t>(y) * static_cast<size_t>(rgba->pitch);
        for (int x = 0; x < rgba->w; ++x) {
            const uint8_t* p = row + static_cast<size_t>(x) * 4;
            const Rgba px{p[0], p[1], p[2], p[3]};
            if (px == previous) {
                if (++run == kMaxRun) {
                    out.push_back(static_cast<uint8_t>(kOpRun | (run - 1)));
                    run = 0;
                }
                continue;
            }
            if (run > 0) {
                out.push_back(static_cast<uint8_t>(kOpRun | (run - 1)));
                run = 0;
            }
            const int index = IndexOf(px);
            if (seen[index] == px) {
                out.push_back(static_cast<uint8_t>(kOpIndex | index));
            } else {
                seen[index] = px;
                if (px.a == previous.a) {
                    // Differences wrap around like the bytes they are.
                    const auto dr = static_cast<int8_t>(px.r - previous.r);
                    const auto dg = static_cast<int8_t>(px.g - previous.g);
                    const auto db = static_cast<int8_t>(px.b - previous.b);
                    const int drg = dr - dg, dbg = db - dg;
                    // Each difference is shifted to start at 0: 1, 0 and -2 become 3, 2 and 0,
                    // which gives the byte 0x78.
                    if (dr >= -2 && dr <= 1 && dg >= -2 && dg <= 1 && db >= -2 && db <= 1) {
                        out.push_back(
                            static_cast<uint8_t>(kOpDiff | (dr + 2) << 4 | (dg + 2) << 2 | (db + 2)));
                    } else if (dg >= -32 && dg <= 31 && drg >= -8 && drg <= 7 && dbg >= -8 && dbg <= 7) {
                        // Red and blue are stored relative to green. Differences of 12, 10 and 7
                        // give dg 10, drg 2 and dbg -3, hence the bytes 0xaa and 0xa5.
                        out.push_back(static_cast<uint8_t>(kOpLuma | (dg + 32)));
                        out.push_back(static_cast<uint8_t>((drg + 8) << 4 | (dbg + 8)));
                    } else {
                        out.insert(out.end(), {kOpRgb, px.r, px.g, px.b});
                    }
                } else {
                    out.insert(out.end(), {kOpRgba, px.r, px.g, px.b, px.a});
                }
            }
            previous = px;
        }
    }
    // A run that reaches the last pixel has no later pixel to flush it.
    if (run > 0) {
        out.push_back(static_cast<uint8_t>(kOpRun | (run - 1)));
    }
    out.insert(out.end(), {0, 0, 0, 0, 0, 0, 0, 1});
    return out;
}

}  // namespace cook
