#pragma once

#include <string>
#include <string_view>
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
struct TextPiece {
    int run = 0;             // index into TextLayout::runs
    int begin = 0, end = 0;  // byte range of runs[run].text
    float x = 0;             // left edge
    float width = 0;
};
struct TextLine {
    int firstPiece = 0, pieceCount = 0;  // range of TextLayout::pieces
    float top = 0;                       // y of the line's top edge (y up)
    float height = 0;                    // distance to the next line's top
    float width = 0;                     // without trailing spaces
    int maxSize = 0;                     // largest font size on the line
};
/// Text broken into lines and placed inside a rectangle; the renderer draws it piece by piece.
/// Runs without a colour tag (colored false) take the graphic's colour when drawn.
struct TextLayout {
    std::vector<TextRun> runs;
    std::vector<TextPiece> pieces;
    std::vector<TextLine> lines;
    float width = 0, height = 0;  // of the whole block
    int fontSize = 0;             // the size laid out at (best fit may shrink it)
};

/// A text label. Font is a key ("Title", "TitleBold", "Body", "BodyBold") the renderer maps to a
/// font file; bold runs of rich text use the bold variant. Sizes come from GetTextMeasurer(), so
/// layout works headless. Lines break at spaces (U+0020, never at U+00A0) and at "\n"; a word
/// longer than the line breaks between characters.
class Text : public Graphic, public ILayoutElement {
public:
    const char* TypeName() const override { return "Text"; }

    const std::string& text() const { return text_; }
    virtual void SetText(std::string value);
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
    /// Best fit: the largest size from resizeTextMinSize to resizeTextMaxSize at which the text
    /// fits its rectangle (fontSize is then not used).
    bool resizeTextForBestFit() const { return bestFit_; }
    void SetResizeTextForBestFit(bool value);
    int resizeTextMinSize() const { return bestFitMin_; }
    int resizeTextMaxSize() const { return bestFitMax_; }
    void SetResizeTextMinSize(int v);
    void SetResizeTextMaxSize(int v);

    /// Width of the longest line without wrapping (explicit line breaks still break).
    float preferredWidth() const override;
    /// Height of all lines, wrapped to the current rectangle width (unwrapped with Overflow).
    float preferredHeight() const override;
    float minWidth() const override { return 0; }
    float minHeight() const override { return 0; }

    /// The size the text is drawn at: fontSize (or the best-fit size) times the text scale
    /// (SetTextScale), kept from growing past what fits its rectangle.
    int EffectiveFontSize() const;
    /// `size` times the text scale, rounded.
    static int ScaledSize(int size);
    /// Lines placed inside the current rectangle, for drawing. Recomputed only when the text, its
    /// settings, its rectangle size or the measurer changed; storage is reused.
    const TextLayout& Layout() const;

    struct Settings {
        std::string_view font = "Body";
        int size = 14;
        bool richText = true;
        float lineSpacing = 1;
        TextAnchor alignment = TextAnchor::UpperLeft;
        /// Drop the lines that do not fit the box's height (the first line always stays).
        bool truncate = false;
        /// Sizes given by rich-text <size=N> tags are multiplied by it (the text scale's share of
        /// `size`), so tagged runs grow with the text around them.
        float tagScale = 1;
    };
    /// Lays `text` out inside `box`, wrapping at `wrapWidth` (below 0: never). Colours are relative
    /// to a white base.
    static void LayoutText(std::string_view text, const Settings& s, float wrapWidth, Rect box,
                           TextLayout& out);

protected:
    void Changed();

private:
    struct Cache {
        uint32_t settings = 0;
        unsigned measurer = 0;
        Rect box{-1, -1, -1, -1};
        float value = 0;
    };
    Settings MakeSettings(int size) const;
    bool Fresh(const Cache& c, Rect box) const;
    void Stamp(Cache& c, Rect box) const;
    float WrapWidth() const;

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

    uint32_t settingsVersion_ = 1;
    mutable Cache prefWidth_, prefHeight_, bestFitSize_, layoutCache_;
    mutable TextLayout layout_;
    mutable TextLayout scratch_;
};

}  // namespace engine
