#pragma once

#include <string>
#include <string_view>

#include "engine/core/Math.h"

struct SDL_Surface;

namespace engine {

class FontLibrary;
struct TextLayout;

/// How a laid-out text becomes pixels. Runs keep their colours in the texture (untagged runs the
/// graphic's colour, tagged runs their tag's, an outline its own) with the graphic's alpha left
/// out, so a fade only changes how the texture is drawn. Colours are baked rather than applied
/// when drawing because SDL's software renderer blends a colour-modulated texture many times
/// slower than a plain one.
struct TextStyle {
    std::string_view font = "Body";
    /// The graphic's own colour, which untagged runs were laid out with.
    Color baseColor;
    /// Outline stroke in canvas pixels (0: none) and its colour.
    int outline = 0;
    Color outlineColor;
    /// Output pixels per canvas pixel: glyphs are rasterised at the size they appear on screen, so
    /// a small window shows hinted glyphs instead of shrunken big ones.
    float scale = 1;
};

/// Rasterises a TextLayout piece by piece with SDL_ttf (HarfBuzz shaping) into one ARGB surface.
class TextRasterizer {
public:
    explicit TextRasterizer(FontLibrary& fonts) : fonts_(fonts) {}

    /// A new surface (caller frees) holding the whole label, and in `localRect` where it goes in the
    /// text's local coordinates (y up; the surface is `style.scale` times larger). Null when nothing
    /// is visible.
    SDL_Surface* Rasterize(const TextLayout& layout, const TextStyle& style, Rect& localRect);

    /// A hash of everything that decides the pixels Rasterize would make, cheap enough to compute
    /// every frame and allocation-free.
    static uint64_t ContentHash(const TextLayout& layout, const TextStyle& style);

private:
    FontLibrary& fonts_;
    std::string buffer_;
};

}  // namespace engine
