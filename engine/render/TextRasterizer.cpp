/*
 * Turns a laid-out text into one ARGB surface, and computes a hash by which a caller can tell
 * whether the surface would come out the same. Rasterize works in two passes: the first finds each
 * line's baseline and the extent of the visible pieces, which fixes the surface size, and the
 * second draws outlines and then glyphs through Composite. Both Rasterize and ContentHash take run
 * colours from RunColor, so the graphic's own alpha stays out of the pixels and out of the hash
 * alike.
 */
#include "engine/render/TextRasterizer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/FontLibrary.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {

// 64-bit FNV-1a: each byte is XORed in, then the state is multiplied by the prime, so the order of
// the calls matters.
struct Hasher {
    uint64_t h = 1469598103934665603ull;
    void Bytes(const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) {
            h = (h ^ p[i]) * 1099511628211ull;
        }
    }
    template <class T>
    void Value(const T& v) {
        // Hashes the object's raw bytes, so it suits plain numbers and bools but not structs with
        // padding or pointers.
        Bytes(&v, sizeof v);
    }
    void Str(std::string_view s) {
        // The length goes first so that neighbouring strings cannot run together: "ab" then "c"
        // differs from "a" then "bc".
        Value(s.size());
        Bytes(s.data(), s.size());
    }
    void Col(Color c) {
        Value(c.R8());
        Value(c.G8());
        Value(c.B8());
        Value(c.A8());
    }
};

/// The colour a run is drawn with into the surface.
Color RunColor(const TextRun& run, const TextStyle& style) {
    if (!run.colored) {
        return {style.baseColor.r, style.baseColor.g, style.baseColor.b, 1};
    }
    // Tagged colours were laid out with the base alpha multiplied in; the draw applies that alpha.
    float a = style.baseColor.a > 0 ? run.color.a / style.baseColor.a : run.color.a;
    // With a base alpha of 0.5, a run laid out at 0.4 comes back as 0.8. The clamp catches a
    // quotient above 1.
    return {run.color.r, run.color.g, run.color.b, std::clamp(a, 0.f, 1.f)};
}

// True for an empty text as well, since all_of holds on an empty range.
bool Blank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\n' || c == '\t'; });
}

/// Straight-alpha "over" of `src` (ARGB8888) onto `dst` at (x, y), with src alpha scaled by `alpha`.
void Composite(SDL_Surface* dst, SDL_Surface* src, int x, int y, float alpha) {
    int a8 = static_cast<int>(std::lround(std::clamp(alpha, 0.f, 1.f) * 255));
    for (int sy = 0; sy < src->h; ++sy) {
        int dy = y + sy;
        // Rows and columns that fall outside the destination are skipped, so x and y may be
        // negative.
        if (dy < 0 || dy >= dst->h) {
            continue;
        }
        const auto* srow =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) + sy * src->pitch);
        auto* drow = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + dy * dst->pitch);
        for (int sx = 0; sx < src->w; ++sx) {
            int dx = x + sx;
            if (dx < 0 || dx >= dst->w) {
                continue;
            }
            Uint32 s = srow[sx];
            int sa = static_cast<int>(s >> 24) * a8 / 255;
            if (sa == 0) {
                continue;
            }
            Uint32 d = drow[dx];
            int da = static_cast<int>(d >> 24);
            // At least sa, which is not 0 here, so the division by outA below is defined.
            // Half-covered white (sa 128) over opaque black gives outA 128 + 255 * 127 / 255 = 255
            // and a channel of 255 * 128 / 255 = 128.
            int outA = sa + da * (255 - sa) / 255;
            auto channel = [&](int shift) {
                int sc = static_cast<int>((s >> shift) & 0xff), dc = static_cast<int>((d >> shift) & 0xff);
                return static_cast<Uint32>((sc * sa + dc * da * (255 - sa) / 255) / outA) << shift;
            };
            drow[dx] = (static_cast<Uint32>(outA) << 24) | channel(16) | channel(8) | channel(0);
        }
    }
}

}  // namespace

// Walks the pieces in layout order and hashes the text, position, size, style and colour of each.
// Base alpha is replaced by 1, so fading a label does not give it a new hash.
uint64_t TextRasterizer::ContentHash(const TextLayout& layout, const TextStyle& style) {
    Hasher h;
    h.Str(style.font);
    h.Col({style.baseColor.r, style.baseColor.g, style.baseColor.b, 1});
    h.Value(style.scale);
    h.Value(style.outline);
    // Without a stroke the outline colour is not drawn, so it must not tell two labels apart.
    if (style.outline > 0) {
        h.Col(style.outlineColor);
    }
    for (const TextLine& line : layout.lines) {
        h.Value(line.top);
        for (int i = line.firstPiece; i < line.firstPiece + line.pieceCount; ++i) {
            const TextPiece& p = layout.pieces[i];
            const TextRun& run = layout.runs[p.run];
            h.Str(std::string_view(run.text).substr(p.begin, p.end - p.begin));
            h.Value(p.x);
            h.Value(run.size);
            h.Value(run.bold);
            h.Value(run.italic);
            h.Col(RunColor(run, style));
        }
    }
    return h.h;
}

SDL_Surface* TextRasterizer::Rasterize(const TextLayout& layout, const TextStyle& style, Rect& localRect) {
    // Everything below is in raster pixels: canvas units times the scale.
    const float k = style.scale > 0 ? style.scale : 1;
    // Rounds to whole pixels but never below 1: size 14 at scale 0.5 becomes 7, and size 1 at
    // scale 0.25 stays 1.
    auto sized = [&](int canvasSize) { return std::max(1, static_cast<int>(std::lround(canvasSize * k))); };
    const int outline = style.outline > 0 ? sized(style.outline) : 0;
    auto fontFor = [&](const TextRun& run, int stroke) {
        return fonts_.Get(FontLibrary::Role(style.font, run.bold), sized(run.size), stroke);
    };

    // Pass 1: where every line's baseline sits and how far the glyphs reach.
    struct Placed {
        int piece;
        TTF_Font* font;
        float baseline;
    };
    std::vector<Placed> placed;
    float minX = 1e9f, maxX = -1e9f, top = -1e9f, bottom = 1e9f;
    for (const TextLine& line : layout.lines) {
        int ascent = 0, descent = 0;
        for (int i = line.firstPiece; i < line.firstPiece + line.pieceCount; ++i) {
            if (TTF_Font* f = fontFor(layout.runs[layout.pieces[i].run], 0)) {
                ascent = std::max(ascent, TTF_FontAscent(f));
                // SDL_ttf gives the descent as a negative number, so the deepest one is the
                // minimum.
                descent = std::min(descent, TTF_FontDescent(f));
            }
        }
        // y points up here, so the baseline lies below the line's top by the tallest ascent.
        // Pieces of different sizes in a line share it.
        float baseline = line.top * k - static_cast<float>(ascent);
        for (int i = line.firstPiece; i < line.firstPiece + line.pieceCount; ++i) {
            const TextPiece& p = layout.pieces[i];
            const TextRun& run = layout.runs[p.run];
            std::string_view text = std::string_view(run.text).substr(p.begin, p.end - p.begin);
            TTF_Font* f = fontFor(run, 0);
            // Invisible pieces were still counted in the ascent above, so they hold the baseline
            // in place without widening the surface.
            if (!f || Blank(text) || RunColor(run, style).a <= 0) {
                continue;
            }
            placed.push_back({i, f, baseline});
            minX = std::min(minX, p.x * k);
            maxX = std::max(maxX, (p.x + p.width) * k);
            top = std::max(top, baseline + static_cast<float>(TTF_FontAscent(f)));
            bottom = std::min(bottom, baseline + static_cast<float>(descent));
        }
    }
    if (placed.empty()) {
        return nullptr;
    }
    // Italic and bold glyphs overhang their advance a little; the outline grows every edge.
    int pad = outline + 2 + (layout.fontSize > 0 ? sized(layout.fontSize) / 6 : 4);
    // The origin is snapped outwards to whole pixels. With minX 10.3, maxX 50.2 and pad 6 it is 4,
    // and the width is 51 - 4 + 6 = 53, which leaves the padding on both sides.
    float originX = std::floor(minX) - static_cast<float>(pad);
    float originTop = std::ceil(top) + static_cast<float>(pad);
    int w = static_cast<int>(std::ceil(maxX) - originX) + pad;
    int h = static_cast<int>(originTop - std::floor(bottom)) + pad;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) {
        return nullptr;
    }
    // Fully transparent, so the first Composite onto a pixel takes the source colour unchanged.
    SDL_FillRect(out, nullptr, 0);

    // Pass 2: outlines under everything, then the glyphs.
    for (int pass = outline > 0 ? 0 : 1; pass < 2; ++pass) {
        for (const Placed& pl : placed) {
            const TextPiece& p = layout.pieces[pl.piece];
            const TextRun& run = layout.runs[p.run];
            TTF_Font* font = pass == 0 ? fontFor(run, outline) : pl.font;
            // Stroked glyphs reach out by the stroke width on the left and top too, so their
            // surface starts that much earlier to stay centred on the plain glyph.
            int shift = pass == 0 ? outline : 0;
            Color c = pass == 0 ? style.outlineColor : RunColor(run, style);
            if (!font) {
                continue;
            }
            std::string_view text = std::string_view(run.text).substr(p.begin, p.end - p.begin);
            // Glyphs are rendered opaque; the colour's alpha is applied once, by Composite.
            SDL_Color fg{c.R8(), c.G8(), c.B8(), 255};
            // Fonts are shared with the measurer, which must always see them upright.
            if (run.italic) {
                TTF_SetFontStyle(font, TTF_STYLE_ITALIC);
            }
            SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, FontLibrary::Printable(text, buffer_), fg);
            if (run.italic) {
                TTF_SetFontStyle(font, TTF_STYLE_NORMAL);
            }
            if (!glyphs) {
                continue;
            }
            SDL_Surface* argb = glyphs->format->format == SDL_PIXELFORMAT_ARGB8888
                                    ? glyphs
                                    : SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ARGB8888, 0);
            if (argb) {
                // Uses the plain font's ascent in both passes, so the outline and the glyph are
                // placed from the same point.
                float glyphTop = pl.baseline + static_cast<float>(TTF_FontAscent(pl.font));
                int x = static_cast<int>(std::lround(p.x * k - originX)) - shift;
                int y = static_cast<int>(std::lround(originTop - glyphTop)) - shift;
                Composite(out, argb, x, y, c.a);
                // When no conversion was needed both pointers name one surface, which must be
                // freed only once.
                if (argb != glyphs) {
                    SDL_FreeSurface(argb);
                }
            }
            SDL_FreeSurface(glyphs);
        }
    }
    // Back to canvas units. As y points up, the rectangle's y is the bottom edge: the top minus
    // the height.
    localRect = {originX / k, (originTop - static_cast<float>(h)) / k, static_cast<float>(w) / k,
                 static_cast<float>(h) / k};
    return out;
}

}  // namespace engine
