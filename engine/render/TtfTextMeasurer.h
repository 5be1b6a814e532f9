#pragma once

#include <string>

#include "engine/ui/TextMeasurer.h"

namespace engine {

class FontLibrary;

/// Measures with the same fonts and shaping the renderer draws with, so a label's layout matches
/// its pixels. Install with SetTextMeasurer while the fonts are open.
class TtfTextMeasurer : public TextMeasurer {
public:
    explicit TtfTextMeasurer(FontLibrary& fonts) : fonts_(fonts) {}
    float Width(std::string_view utf8, std::string_view font, int size, bool bold) override;
    float LineHeight(std::string_view font, int size) override;

private:
    FontLibrary& fonts_;
    std::string buffer_;
};

}  // namespace engine
