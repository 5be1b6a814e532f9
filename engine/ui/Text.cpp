/*
 * Turns a string into positioned lines and caches the results for a text component. LayoutText
 * gets runs from the input, cuts them into words, spaces and newlines, feeds these to a line
 * builder that wraps them, drops overflowing lines when asked, and finally aligns what is left in
 * the box. The component's methods choose the font size and wrap width, then call it. Fitting and
 * preferred-size queries share one scratch layout, while the drawn layout has its own storage.
 * Setters invalidate every cache at once by raising a version number.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/TextMeasurer.h"
#include "engine/ui/Utf8.h"

namespace engine {

namespace {

enum class SegKind { Word, Space, Newline };

// The half-open byte range [begin, end) lies within the text of one run. A segment never spans two
// runs, so a word split by a tag becomes several Word segments in a row.
struct Segment {
    int run;
    int begin, end;
    SegKind kind;
};

// U+00A0 is not listed, so it counts as part of a word and holds its neighbours together on one
// line.
bool IsBreakingSpace(char32_t cp) {
    return cp == U' ' || cp == U'\t';
}

/// Splits the runs into words, spaces and line breaks.
void Segment_(const std::vector<TextRun>& runs, std::vector<Segment>& out) {
    out.clear();
    for (size_t r = 0; r < runs.size(); ++r) {
        std::string_view t = runs[r].text;
        size_t i = 0;
        while (i < t.size()) {
            size_t start = i;
            char32_t cp = utf8::Next(t, i);
            SegKind kind = cp == U'\n'           ? SegKind::Newline
                           : IsBreakingSpace(cp) ? SegKind::Space
                                                 : SegKind::Word;
            // Words and spaces extend over following characters of the same kind. A newline stays
            // a segment of its own, so "\n\n" yields two breaks and therefore an empty line.
            if (kind != SegKind::Newline) {
                size_t j = i;
                while (j < t.size()) {
                    size_t k = j;
                    // Decoding advances k only; j moves on once the character is known to belong,
                    // so the segment ends before the first character of another kind.
                    char32_t next = utf8::Next(t, k);
                    SegKind nk = next == U'\n'           ? SegKind::Newline
                                 : IsBreakingSpace(next) ? SegKind::Space
                                                         : SegKind::Word;
                    if (nk != kind) {
                        break;
                    }
                    j = k;
                }
                i = j;
            }
            out.push_back({static_cast<int>(r), static_cast<int>(start), static_cast<int>(i), kind});
        }
    }
}

/// Builds lines piece by piece.
class LineBuilder {
public:
    // The runs in out must be filled before building starts, because Measure and Add index into
    // them.
    LineBuilder(TextLayout& out, const Text::Settings& s, float wrap)
        : out_(out), s_(s), wrap_(wrap), m_(GetTextMeasurer()) {
        StartLine();
    }

    float Measure(int run, int begin, int end) {
        const TextRun& r = out_.runs[static_cast<size_t>(run)];
        std::string_view t =
            std::string_view(r.text).substr(static_cast<size_t>(begin), static_cast<size_t>(end - begin));
        return m_.Width(t, s_.font, r.size, r.bold);
    }

    bool wraps() const { return wrap_ >= 0; }
    float x() const { return x_; }
    // A line holding only spaces is not empty, so a long word after leading spaces still moves to
    // the next line.
    bool lineEmpty() const { return x_ <= 0 && out_.pieces.size() == static_cast<size_t>(line_.firstPiece); }

    void Add(int run, int begin, int end, float width, bool space) {
        const TextRun& r = out_.runs[static_cast<size_t>(run)];
        line_.maxSize = std::max(line_.maxSize, r.size);
        lineHeight_ = std::max(lineHeight_, m_.LineHeight(s_.font, r.size));
        // Text that continues the last piece of this line in the same run extends that piece
        // instead of adding one. Words and spaces of a single-run line thus end up as one piece.
        // The size check keeps it from extending a piece of the previous line.
        if (!out_.pieces.empty() && out_.pieces.size() > static_cast<size_t>(line_.firstPiece)) {
            TextPiece& last = out_.pieces.back();
            if (last.run == run && last.end == begin) {
                last.end = end;
                last.width += width;
                Advance(width, space);
                return;
            }
        }
        // x_ is measured from the line's start here; LayoutText adds the aligned left edge once
        // the line's width is known.
        out_.pieces.push_back({run, begin, end, x_, width});
        Advance(width, space);
    }

    void Break() {
        line_.pieceCount = static_cast<int>(out_.pieces.size()) - line_.firstPiece;
        // Trailing spaces advance x_ but not solidWidth_, so they don't shift centred or
        // right-aligned lines.
        line_.width = solidWidth_;
        // A line without pieces, such as one between two newlines, takes its size and height from
        // the base settings.
        if (line_.maxSize == 0) {
            line_.maxSize = s_.size;
        }
        float h = lineHeight_ > 0 ? lineHeight_ : m_.LineHeight(s_.font, s_.size);
        line_.height = h * s_.lineSpacing;
        out_.lines.push_back(line_);
        StartLine();
    }

private:
    void Advance(float width, bool space) {
        x_ += width;
        if (!space) {
            solidWidth_ = x_;
        }
    }
    void StartLine() {
        line_ = {};
        line_.firstPiece = static_cast<int>(out_.pieces.size());
        x_ = 0;
        solidWidth_ = 0;
        lineHeight_ = 0;
    }

    TextLayout& out_;
    const Text::Settings& s_;
    float wrap_;
    TextMeasurer& m_;
    TextLine line_;
    float x_ = 0, solidWidth_ = 0, lineHeight_ = 0;
};

// The small tolerance keeps float rounding in summed widths from wrapping text that fits exactly.
bool Fits(float used, float limit) {
    return used <= limit + 0.01f;
}

}  // namespace

void Text::LayoutText(std::string_view text, const Settings& s, float wrapWidth, Rect box, TextLayout& out) {
    thread_local std::vector<Segment> segments;
    out.pieces.clear();
    out.lines.clear();
    out.fontSize = s.size;
    if (s.richText) {
        ParseRichText(text, Color::white(), s.size, out.runs);
        // Only runs whose size differs from the base are scaled, as the base already includes the
        // scale. With a base of 30 and tagScale 1.5, a run of size 40 becomes 60.
        if (s.tagScale != 1) {
            for (TextRun& r : out.runs) {
                if (r.size != s.size) {
                    r.size =
                        std::max(1, static_cast<int>(std::lround(static_cast<float>(r.size) * s.tagScale)));
                }
            }
        }
    } else {
        out.runs.resize(text.empty() ? 0 : 1);
        if (!text.empty()) {
            TextRun& r = out.runs[0];
            r.text.assign(text);
            r.color = Color::white();
            r.size = s.size;
            r.bold = r.italic = r.colored = false;
        }
    }
    Segment_(out.runs, segments);

    LineBuilder b(out, s, wrapWidth);
    for (size_t k = 0; k < segments.size();) {
        const Segment& seg = segments[k];
        if (seg.kind == SegKind::Newline) {
            b.Break();
            ++k;
            continue;
        }
        if (seg.kind == SegKind::Space) {
            float w = b.Measure(seg.run, seg.begin, seg.end);
            b.Add(seg.run, seg.begin, seg.end, w, true);
            ++k;
            continue;
        }
        // A word may continue across runs ("<b>한</b>글"): it wraps as one.
        size_t last = k;
        float width = 0;
        while (last < segments.size() && segments[last].kind == SegKind::Word) {
            width += b.Measure(segments[last].run, segments[last].begin, segments[last].end);
            ++last;
        }
        // First try moving the whole word to a fresh line; only if it is still too wide there does
        // the next test split it.
        if (b.wraps() && !b.lineEmpty() && !Fits(b.x() + width, wrapWidth)) {
            b.Break();
        }
        if (b.wraps() && !Fits(b.x() + width, wrapWidth)) {
            // Longer than a whole line: break between characters.
            for (size_t q = k; q < last; ++q) {
                const Segment& w = segments[q];
                std::string_view t = out.runs[static_cast<size_t>(w.run)].text;
                size_t i = static_cast<size_t>(w.begin);
                while (i < static_cast<size_t>(w.end)) {
                    size_t start = i;
                    utf8::Next(t, i);
                    float cw = b.Measure(w.run, static_cast<int>(start), static_cast<int>(i));
                    // The empty-line test puts at least one character on each line, even one wider
                    // than the limit. With 5.5 per character and a limit of 20, "abcdef" breaks
                    // after "abc", since a fourth would reach 22.
                    if (!b.lineEmpty() && !Fits(b.x() + cw, wrapWidth)) {
                        b.Break();
                    }
                    b.Add(w.run, static_cast<int>(start), static_cast<int>(i), cw, false);
                }
            }
        } else {
            for (size_t q = k; q < last; ++q) {
                const Segment& w = segments[q];
                b.Add(w.run, w.begin, w.end, b.Measure(w.run, w.begin, w.end), false);
            }
        }
        k = last;
    }
    // Closes the last line, which no newline ended. Text ending in "\n" so gets a final empty
    // line, while empty text gets no lines.
    if (!segments.empty()) {
        b.Break();
    }

    if (s.truncate) {
        float used = 0;
        size_t keep = 0;
        for (; keep < out.lines.size(); ++keep) {
            if (keep > 0 && !Fits(used + out.lines[keep].height, box.height)) {
                break;
            }
            used += out.lines[keep].height;
        }
        if (keep < out.lines.size()) {
            // Pieces are stored in line order, so cutting at the first dropped line's firstPiece
            // removes exactly the pieces of the dropped lines.
            out.pieces.resize(static_cast<size_t>(out.lines[keep].firstPiece));
            out.lines.resize(keep);
        }
    }

    float height = 0, width = 0;
    for (const TextLine& l : out.lines) {
        height += l.height;
        width = std::max(width, l.width);
    }
    out.width = width;
    out.height = height;

    // Relies on TextAnchor's order, three columns per row: MiddleRight is 5, giving column 2 and
    // row 1. As y points up, a 24 high block in a box from 0 to 100 starts at 100, 62 or 24 for
    // the upper, middle and lower rows.
    int a = static_cast<int>(s.alignment);
    int column = a % 3, row = a / 3;
    float top = row == 0   ? box.y + box.height
                : row == 1 ? box.y + box.height / 2 + height / 2
                           : box.y + height;
    for (TextLine& l : out.lines) {
        l.top = top;
        top -= l.height;
        float left = column == 0   ? box.x
                     : column == 1 ? box.x + (box.width - l.width) / 2
                                   : box.x + box.width - l.width;
        for (int p = l.firstPiece; p < l.firstPiece + l.pieceCount; ++p) {
            out.pieces[static_cast<size_t>(p)].x += left;
        }
    }
}

// Every setter must end here after storing its value: the new version makes all caches stale, and
// the layout system is told that the preferred size may differ.
void Text::Changed() {
    ++settingsVersion_;
    MarkGraphicDirty();
    if (transform()) {
        LayoutRebuilder::MarkLayoutForRebuild(transform());
    }
}

void Text::SetText(std::string value) {
    if (value == text_) {
        return;
    }
    text_ = std::move(value);
    Changed();
}

void Text::SetFontSize(int size) {
    if (size == fontSize_) {
        return;
    }
    fontSize_ = std::max(0, size);
    Changed();
}

void Text::SetFont(std::string key) {
    if (key == font_) {
        return;
    }
    font_ = std::move(key);
    Changed();
}

void Text::SetAlignment(TextAnchor a) {
    alignment_ = a;
    Changed();
}

void Text::SetHorizontalOverflow(HorizontalWrapMode m) {
    horizontalOverflow_ = m;
    Changed();
}

void Text::SetVerticalOverflow(VerticalWrapMode m) {
    verticalOverflow_ = m;
    Changed();
}

void Text::SetSupportRichText(bool value) {
    richText_ = value;
    Changed();
}

void Text::SetLineSpacing(float value) {
    lineSpacing_ = value;
    Changed();
}

void Text::SetResizeTextForBestFit(bool value) {
    bestFit_ = value;
    Changed();
}

void Text::SetResizeTextMinSize(int v) {
    bestFitMin_ = std::max(1, v);
    Changed();
}

void Text::SetResizeTextMaxSize(int v) {
    bestFitMax_ = std::max(1, v);
    Changed();
}

// The font is a view of font_, so the result must not be kept across SetFont.
Text::Settings Text::MakeSettings(int size) const {
    Settings s;
    s.font = font_;
    s.size = size;
    s.richText = richText_;
    s.lineSpacing = lineSpacing_;
    s.alignment = alignment_;
    s.truncate = verticalOverflow_ == VerticalWrapMode::Truncate;
    // A text grown by the text scale grows its tagged runs alike; best fit keeps their sizes.
    if (!bestFit_ && size != fontSize_ && fontSize_ > 0) {
        s.tagScale = static_cast<float>(size) / static_cast<float>(fontSize_);
    }
    return s;
}

// A cache never stamped is stale, because its settings value is 0 while settingsVersion_ starts at
// 1.
bool Text::Fresh(const Cache& c, Rect box) const {
    return c.settings == settingsVersion_ && c.measurer == textMeasurerVersion() && c.box == box;
}

void Text::Stamp(Cache& c, Rect box) const {
    c.settings = settingsVersion_;
    c.measurer = textMeasurerVersion();
    c.box = box;
}

float Text::WrapWidth() const {
    if (horizontalOverflow_ == HorizontalWrapMode::Overflow || !transform()) {
        return -1;
    }
    return transform()->rect().width;
}

int Text::ScaledSize(int size) {
    const float scale = textScale();
    return scale == 1 ? size : std::max(1, static_cast<int>(std::lround(static_cast<float>(size) * scale)));
}

int Text::EffectiveFontSize() const {
    const int scaled = ScaledSize(fontSize_);
    if (!bestFit_ && scaled == fontSize_) {
        return fontSize_;
    }
    Rect box = transform() ? transform()->rect() : Rect{};
    if (Fresh(bestFitSize_, box)) {
        return static_cast<int>(bestFitSize_.value);
    }
    // Best fit searches its own range (its top scaled with the text size); a scaled text searches
    // from its own size up to the scaled one, so it grows only as far as its rectangle allows.
    int lo = bestFit_ ? std::min(bestFitMin_, bestFitMax_) : fontSize_;
    int hi = bestFit_ ? ScaledSize(std::max(bestFitMin_, bestFitMax_)) : scaled;
    // With a text scale below 1 the scaled size is under fontSize_, so the range shrinks to that
    // one size.
    lo = std::min(lo, hi);
    float wrap = WrapWidth();
    auto fits = [&](int size) {
        Settings s = MakeSettings(size);
        // Truncation would drop the overflowing lines and make nearly any size seem to fit.
        s.truncate = false;
        LayoutText(text_, s, wrap, box, scratch_);
        // Width matters only without wrapping, since wrapped lines are broken to the limit.
        return Fits(scratch_.height, box.height) && (wrap >= 0 || Fits(scratch_.width, box.width));
    };
    // Binary search for the largest fitting size, assuming smaller sizes fit whenever a larger one
    // does. From 20 to 30 it tries 25 first, then 28 if that fits. When nothing fits, the lowest
    // size is returned.
    int best = lo;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        if (fits(mid)) {
            best = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    Stamp(bestFitSize_, box);
    bestFitSize_.value = static_cast<float>(best);
    return best;
}

float Text::preferredWidth() const {
    // The unwrapped width doesn't depend on the rectangle, so a constant box serves as key.
    if (Fresh(prefWidth_, {})) {
        return prefWidth_.value;
    }
    Settings s = MakeSettings(ScaledSize(bestFit_ ? std::max(bestFitMin_, bestFitMax_) : fontSize_));
    s.truncate = false;
    LayoutText(text_, s, -1, {}, scratch_);
    Stamp(prefWidth_, {});
    prefWidth_.value = scratch_.width;
    return scratch_.width;
}

float Text::preferredHeight() const {
    float wrap = WrapWidth();
    // Only the wrap width enters the key, so resizing the rectangle's height alone keeps the
    // cached value.
    Rect key{0, 0, wrap, 0};
    if (Fresh(prefHeight_, key)) {
        return prefHeight_.value;
    }
    Settings s = MakeSettings(ScaledSize(bestFit_ ? std::max(bestFitMin_, bestFitMax_) : fontSize_));
    s.truncate = false;
    LayoutText(text_, s, wrap, {}, scratch_);
    Stamp(prefHeight_, key);
    prefHeight_.value = scratch_.height;
    return scratch_.height;
}

const TextLayout& Text::Layout() const {
    Rect box = transform() ? transform()->rect() : Rect{};
    if (Fresh(layoutCache_, box)) {
        return layout_;
    }
    // Sizing works in scratch_, so layout_ is only written here. The returned reference shows new
    // contents after the next recompute.
    LayoutText(text_, MakeSettings(EffectiveFontSize()), WrapWidth(), box, layout_);
    Stamp(layoutCache_, box);
    return layout_;
}

}  // namespace engine
