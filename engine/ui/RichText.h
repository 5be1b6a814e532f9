#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

/// A stretch of text with one style. Line breaks stay in the text as '\n'.
struct TextRun {
    std::string text;
    Color color;
    int size = 0;
    bool bold = false;
    bool italic = false;
    /// A colour tag applies: `color` is the tag's colour (its alpha times the base alpha), not the
    /// base colour.
    bool colored = false;
};

/// Splits rich text into styled runs. Understood tags: <color=#RRGGBB> / <color=#RRGGBBAA> /
/// <color=name> ... </color>, <size=N> ... </size>, <b> ... </b>, <i> ... </i>; they nest. A tag
/// that is malformed or never closed is shown as plain text, as is a closing tag without its
/// opening. Everything else (U+00A0, '\n') is kept as given. Adjacent runs of the same style are
/// merged; empty runs are dropped. A colour tag sets the run's colour to the tag's, with its alpha
/// multiplied by the base alpha, so fading a text fades its coloured words too.
std::vector<TextRun> ParseRichText(std::string_view text, Color baseColor, int baseSize);
/// Same, into a caller-owned vector (cleared first) so repeated layouts reuse its storage.
void ParseRichText(std::string_view text, Color baseColor, int baseSize, std::vector<TextRun>& out);

/// Reads "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" or a colour name ("red", "white", "black",
/// "yellow", "green", "blue", "cyan", "magenta", "grey"/"gray", "orange", "clear"). False (and
/// `out` untouched) when the text is none of these.
bool ParseHtmlColor(std::string_view text, Color& out);

/// The text without its tags (what ParseRichText would show).
std::string StripRichText(std::string_view text);
/// Number of visible UTF-8 code points (tags not counted).
int RichTextVisibleLength(std::string_view text);
/// The first `visibleCount` visible code points with every tag that applies to them kept whole
/// and every open tag closed, so a typing effect never shows half a tag.
std::string RichTextPrefix(std::string_view text, int visibleCount);

}  // namespace engine
