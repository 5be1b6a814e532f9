#pragma once

#include <string_view>

namespace engine {

/// Measures text for layout without drawing it. The renderer installs one backed by the real
/// fonts; headless runs use the approximate one, so sizes differ slightly between the two but
/// layout code behaves the same.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    /// Advance width in canvas pixels of UTF-8 text that holds no line break.
    virtual float Width(std::string_view utf8, std::string_view font, int size, bool bold) = 0;
    /// Distance between the baselines of two lines at line spacing 1.
    virtual float LineHeight(std::string_view font, int size) = 0;
};

/// CJK and Hangul glyphs are size wide, other glyphs 0.55 x size (0.6 bold), spaces 0.3 x size;
/// lines are 1.2 x size apart.
class ApproximateTextMeasurer : public TextMeasurer {
public:
    float Width(std::string_view utf8, std::string_view font, int size, bool bold) override;
    float LineHeight(std::string_view font, int size) override;
};

/// The measurer every Text uses. Never null.
TextMeasurer& GetTextMeasurer();
/// Installs a measurer (not owned; must outlive its use); null goes back to the approximate one.
/// Bumps textMeasurerVersion() so cached text sizes are recomputed.
void SetTextMeasurer(TextMeasurer* measurer);
unsigned textMeasurerVersion();

/// The player's text size: every Text's font size is multiplied by it (1 is the size the
/// template gives; the game offers 1, 1.25 and 1.5). A text that would no longer fit its rectangle
/// at the larger size takes the largest size between the two that fits, never less than its own.
/// Setting it bumps textMeasurerVersion(), so every cached text size is recomputed.
void SetTextScale(float scale);
float textScale();

}  // namespace engine
