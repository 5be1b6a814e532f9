/*
 * Measures text through SDL_ttf with fonts from the FontLibrary, giving 0 for a width it cannot
 * measure.
 */
#include "engine/render/TtfTextMeasurer.h"

#include <SDL_ttf.h>

#include "engine/render/FontLibrary.h"

namespace engine {

float TtfTextMeasurer::Width(std::string_view utf8, std::string_view font, int size, bool bold) {
    if (utf8.empty()) {
        return 0;
    }
    TTF_Font* f = fonts_.Get(FontLibrary::Role(font, bold), size);
    int w = 0, h = 0;
    // SDL_ttf returns 0 on success, and anything else counts as no width.
    if (!f || TTF_SizeUTF8(f, FontLibrary::Printable(utf8, buffer_), &w, &h) != 0) {
        return 0;
    }
    return static_cast<float>(w);
}

float TtfTextMeasurer::LineHeight(std::string_view font, int size) {
    TTF_Font* f = fonts_.Get(FontLibrary::Role(font, false), size);
    // Without a font, lines still get a height: size 20 gives 24.
    return f ? static_cast<float>(TTF_FontLineSkip(f)) : 1.2f * static_cast<float>(size);
}

}  // namespace engine
