#pragma once

#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutElementInterface.h"
#include "engine/ui/RichText.h"

namespace engine {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

/// A piece of one run placed on one line, in local coordinates of the text's rectangle.
struct TextLineRun {
    int run = 0;             // index into TextLayout::runs
    int begin = 0, end = 0;  // byte range of runs[run].text
    float x = 0;             // left edge, local to the text's rect
    float width = 0;
};
struct TextLine {
    int firstRun = 0, runCount = 0;  // range of TextLayout::pieces
    float top = 0;                   // y of the top of the line (local coordinates, y up)
    float width = 0;
    float height = 0;
};
/// Text broken into lines and placed inside a rectangle; the renderer draws it piece by piece.
struct TextLayout {
    std::vector<TextRun> runs;
    std::vector<TextLineRun> pieces;
    std::vector<TextLine> lines;
    float width = 0, height = 0;  // of the whole block
};

/// A text label. Font is a key ("Title", "TitleBold", "Body", "BodyBold") the renderer maps to a
/// font file. Sizes are measured through GetTextMeasurer() so layout works headless.
class Text : public Graphic, public ILayoutElement {
public:
    const char* TypeName() const override { return "Text"; }

    const std::string& text() const { return text_; }
    void SetText(std::string value);
    int fontSize() const { return fontSize_; }
    void SetFontSize(int size);
    const std::string& font() const { return font_; }
    void SetFont(std::string key);
    TextAnchor alignment() const { return alignment_; }
    void SetAlignment(TextAnchor a);
    HorizontalWrapMode horizontalOverflow() const { return horizontalOverflow_; }
    void SetHorizontalOverflow(HorizontalWrapMode m);
    VerticalWrapMode verticalOverflow() const { return verticalOverflow_; }
    void SetVerticalOverflow(VerticalWrapMode m);
    bool supportRichText() const { return richText_; }
    void SetSupportRichText(bool value);
    float lineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(float value);
    /// Best fit: the largest size from resizeTextMinSize to resizeTextMaxSize (no larger than
    /// fontSize) at which the text fits its rectangle.
    bool resizeTextForBestFit() const { return bestFit_; }
    void SetResizeTextForBestFit(bool value);
    int resizeTextMinSize() const { return bestFitMin_; }
    int resizeTextMaxSize() const { return bestFitMax_; }
    void SetResizeTextMinSize(int v);
    void SetResizeTextMaxSize(int v);

    /// Width of the longest line with no wrapping (explicit line breaks still break).
    float preferredWidth() const override;
    /// Height of the text wrapped to the current rectangle width (unwrapped with Overflow).
    float preferredHeight() const override;
    float minWidth() const override { return 0; }
    float minHeight() const override { return 0; }

    /// The size the text is drawn at (fontSize, or the best-fit size).
    int EffectiveFontSize() const;
    /// Lines placed inside the current rectangle, for drawing. Recomputed only when the text, its
    /// settings, its rectangle size or the measurer changed.
    const TextLayout& Layout() const;

    /// Lays `text` out as a Text with these settings would, wrapping at `wrapWidth` (< 0: never).
    struct Settings {
        std::string_view font = "Body";
        int size = 14;
        bool richText = true;
        float lineSpacing = 1;
        Color color;
        TextAnchor alignment = TextAnchor::UpperLeft;
    };
    static void LayoutText(std::string_view text, const Settings& s, float wrapWidth, Rect box,
                           TextLayout& out);

private:
    Settings MakeSettings(int size) const;
    void Changed();

    std::string text_;
    int fontSize_ = 14;
    std::string font_ = "Body";
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow_ = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow_ = VerticalWrapMode::Truncate;
    bool richText_ = true;
    float lineSpacing_ = 1;
    bool bestFit_ = false;
    int bestFitMin_ = 10;
    int bestFitMax_ = 40;

    // Caches (recomputed lazily).
    struct Cache {
        uint32_t settings = 0;
        unsigned measurer = 0;
        Vector2 size{-1, -1};
        float value = 0;
    };
    uint32_t settingsVersion_ = 1;
    mutable Cache prefWidth_, prefHeight_, bestFitSize_;
    mutable Cache layoutCache_;
    mutable TextLayout layout_;
    mutable TextLayout scratch_;
};

}  // namespace engine
