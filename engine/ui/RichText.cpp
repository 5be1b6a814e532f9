/*
 * Turns marked-up text into styled runs, plain text, a visible length or a cut-off prefix. All of
 * these start from one pass that splits the source into tokens and accepts a tag only once its
 * closing partner is found, so later steps can push on an opening tag and pop on a closing one
 * without checking the balance. Tokens hold byte offsets rather than text and mean something only
 * together with the string they were made from.
 */
#include "engine/ui/RichText.h"

#include <charconv>
#include <cstring>

#include "engine/ui/Utf8.h"

namespace engine {

namespace {

enum class TagKind { Bold, Italic, Size, Color };

// An opening tag is stored with isTag false and gets it set when its partner turns up, so an
// unpaired one counts as text by default.
struct Token {
    size_t begin = 0, end = 0;  // byte range in the source
    bool isTag = false;         // a tag that is matched with its partner
    bool closing = false;
    TagKind kind = TagKind::Bold;
    Color color;
    int size = 0;
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Only `a` is lowered, and only A to Z, so `b` must already be lower case.
bool EqualsNoCase(std::string_view a, const char* b) {
    size_t n = std::strlen(b);
    if (a.size() != n) {
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        char x = a[i];
        if (x >= 'A' && x <= 'Z') {
            x = static_cast<char>(x - 'A' + 'a');
        }
        if (x != b[i]) {
            return false;
        }
    }
    return true;
}

std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        return v.substr(1, v.size() - 2);
    }
    return v;
}

/// Reads a tag starting at text[i] == '<'. On success fills kind/closing/value and returns the
/// byte just past '>'.
size_t ReadTag(std::string_view text, size_t i, Token& t) {
    // The tag ends at the first '>', even one inside quotes. 0 can stand for failure because a
    // successful end lies past a '>'. A failed read may leave `t` partly filled, so Tokenize
    // passes a fresh token each time.
    size_t close = text.find('>', i + 1);
    if (close == std::string_view::npos) {
        return 0;
    }
    std::string_view body = text.substr(i + 1, close - i - 1);
    t.closing = !body.empty() && body.front() == '/';
    if (t.closing) {
        body.remove_prefix(1);
    }
    std::string_view name = body, value;
    if (size_t eq = body.find('='); eq != std::string_view::npos) {
        name = body.substr(0, eq);
        value = Unquote(body.substr(eq + 1));
    }
    if (EqualsNoCase(name, "b")) {
        t.kind = TagKind::Bold;
    } else if (EqualsNoCase(name, "i")) {
        t.kind = TagKind::Italic;
    } else if (EqualsNoCase(name, "size")) {
        t.kind = TagKind::Size;
    } else if (EqualsNoCase(name, "color")) {
        t.kind = TagKind::Color;
    } else {
        return 0;
    }
    bool wantsValue = t.kind == TagKind::Size || t.kind == TagKind::Color;
    if (t.closing) {
        if (!value.empty() || body.find('=') != std::string_view::npos) {
            return 0;
        }
    } else if (wantsValue) {
        if (t.kind == TagKind::Size) {
            int n = 0;
            auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
            // The whole value must be a positive number that fits an int: 12px stops early, and 0
            // and -3 fail the last test.
            if (ec != std::errc() || p != value.data() + value.size() || n <= 0) {
                return 0;
            }
            t.size = n;
        } else if (!ParseHtmlColor(value, t.color)) {
            return 0;
        }
    } else if (body.find('=') != std::string_view::npos) {
        return 0;
    }
    t.begin = i;
    t.end = close + 1;
    return t.end;
}

/// Splits into text and tags; a tag counts only when it pairs up with its partner, properly
/// nested. Everything else is text.
void Tokenize(std::string_view text, std::vector<Token>& out) {
    out.clear();
    // Indices, because push_back can move the tokens that pointers would refer to.
    std::vector<size_t> open;
    size_t textStart = 0;
    auto flushText = [&](size_t upTo) {
        if (upTo > textStart) {
            Token t;
            t.begin = textStart;
            t.end = upTo;
            out.push_back(t);
        }
    };
    for (size_t i = 0; i < text.size();) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        Token t;
        size_t next = ReadTag(text, i, t);
        if (next == 0) {
            // Step over just this '<', since a real tag may start right behind it, as when two '<'
            // come in a row.
            ++i;
            continue;
        }
        if (t.closing) {
            // Only the innermost open tag can be closed. If b and i are opened in that order and
            // also closed in that order, the closing b meets an open i and stays text, i pairs up,
            // and the opening b is left as text. textStart does not move here, so the stray tag
            // joins the text around it.
            if (open.empty() || out[open.back()].kind != t.kind) {
                i = next;  // stray closing tag: stays text
                continue;
            }
            flushText(i);
            out[open.back()].isTag = true;
            open.pop_back();
            t.isTag = true;
            out.push_back(t);
        } else {
            flushText(i);
            open.push_back(out.size());
            out.push_back(t);  // becomes a tag once closed
        }
        textStart = next;
        i = next;
    }
    flushText(text.size());
    // Opening tags left in `open` were never closed: they stay text tokens.
}

// Doubles as a stack entry and as the key for merging runs. `colored` takes part in the
// comparison, so text tagged with exactly the base colour stays a separate run.
struct Style {
    Color color;
    int size;
    bool bold;
    bool italic;
    bool colored;
    bool operator==(const Style& o) const {
        return color == o.color && size == o.size && bold == o.bold && italic == o.italic &&
               colored == o.colored;
    }
};

}  // namespace

bool ParseHtmlColor(std::string_view text, Color& out) {
    text = Unquote(text);
    if (!text.empty() && text.front() == '#') {
        std::string_view h = text.substr(1);
        int digits[8];
        if (h.size() != 3 && h.size() != 4 && h.size() != 6 && h.size() != 8) {
            return false;
        }
        // All digits are checked before `out` is written, which keeps it untouched on failure.
        for (size_t k = 0; k < h.size(); ++k) {
            digits[k] = HexDigit(h[k]);
            if (digits[k] < 0) {
                return false;
            }
        }
        auto channel = [&](size_t k) -> uint8_t {
            if (h.size() <= 4) {
                // Times 17 repeats the digit: a is 10 and gives 170, the same as aa.
                return static_cast<uint8_t>(digits[k] * 17);
            }
            return static_cast<uint8_t>(digits[2 * k] * 16 + digits[2 * k + 1]);
        };
        bool alpha = h.size() == 4 || h.size() == 8;
        out = Color::FromBytes(channel(0), channel(1), channel(2), alpha ? channel(3) : 255);
        return true;
    }
    struct Named {
        const char* name;
        Color color;
    };
    static const Named names[] = {
        {"red", {1, 0, 0}},           {"white", {1, 1, 1}},
        {"black", {0, 0, 0}},         {"yellow", {1, 0.92f, 0.016f}},
        {"green", {0, 1, 0}},         {"blue", {0, 0, 1}},
        {"cyan", {0, 1, 1}},          {"magenta", {1, 0, 1}},
        {"grey", {0.5f, 0.5f, 0.5f}}, {"gray", {0.5f, 0.5f, 0.5f}},
        {"orange", {1, 0.647f, 0}},   {"clear", {0, 0, 0, 0}},
    };
    for (const Named& n : names) {
        if (EqualsNoCase(text, n.name)) {
            out = n.color;
            return true;
        }
    }
    return false;
}

void ParseRichText(std::string_view text, Color baseColor, int baseSize, std::vector<TextRun>& out) {
    thread_local std::vector<Token> tokens;
    thread_local std::vector<Style> stack;
    Tokenize(text, tokens);
    stack.clear();
    stack.push_back({baseColor, baseSize, false, false, false});
    // Counts the runs written so far. Old entries of `out` are overwritten in place so their
    // strings can reuse their memory, and the resize at the end drops leftovers.
    size_t used = 0;
    for (const Token& t : tokens) {
        if (t.isTag) {
            if (t.closing) {
                // Cannot remove the base entry: Tokenize marks a closing tag only together with an
                // opening one before it.
                stack.pop_back();
                continue;
            }
            Style s = stack.back();
            switch (t.kind) {
                case TagKind::Bold:
                    s.bold = true;
                    break;
                case TagKind::Italic:
                    s.italic = true;
                    break;
                case TagKind::Size:
                    s.size = t.size;
                    break;
                // Uses the base alpha, not that of an enclosing colour tag, so nesting does not
                // fade twice: a tag alpha of 0.5 on a base of 0.5 gives 0.25 at any depth.
                case TagKind::Color:
                    // The tag sets the hue; the graphic's own alpha still fades it.
                    s.color = {t.color.r, t.color.g, t.color.b, t.color.a * baseColor.a};
                    s.colored = true;
                    break;
            }
            stack.push_back(s);
            continue;
        }
        std::string_view piece = text.substr(t.begin, t.end - t.begin);
        if (piece.empty()) {
            continue;
        }
        const Style& s = stack.back();
        if (used > 0) {
            TextRun& last = out[used - 1];
            // Text split by unpaired tags or by an empty pair of tags carries one style, so its
            // pieces are joined again here.
            if (Style{last.color, last.size, last.bold, last.italic, last.colored} == s) {
                last.text.append(piece);
                continue;
            }
        }
        if (used == out.size()) {
            out.emplace_back();
        }
        TextRun& r = out[used++];
        r.text.assign(piece);
        r.color = s.color;
        r.size = s.size;
        r.bold = s.bold;
        r.italic = s.italic;
        r.colored = s.colored;
    }
    out.resize(used);
}

std::vector<TextRun> ParseRichText(std::string_view text, Color baseColor, int baseSize) {
    std::vector<TextRun> out;
    ParseRichText(text, baseColor, baseSize, out);
    return out;
}

std::string StripRichText(std::string_view text) {
    std::vector<Token> tokens;
    Tokenize(text, tokens);
    std::string out;
    for (const Token& t : tokens) {
        if (!t.isTag) {
            out.append(text.substr(t.begin, t.end - t.begin));
        }
    }
    return out;
}

// Unpaired tags count because they are shown: hi inside a closed b pair has length 2, but with the
// opening tag alone it has 5.
int RichTextVisibleLength(std::string_view text) {
    return utf8::Length(StripRichText(text));
}

// Copies tokens until the visible count runs out, then closes what is still open. For a bold ab
// followed by a plain c, a count of 1 gives a bold a; a count of 2 takes both letters and the
// source's own closing tag, then stops at c. A count of 0 or less gives an empty string.
std::string RichTextPrefix(std::string_view text, int visibleCount) {
    std::vector<Token> tokens;
    Tokenize(text, tokens);
    std::string out;
    std::vector<size_t> open;  // tokens of the tags still open in `out`
    int left = visibleCount;
    for (size_t k = 0; k < tokens.size(); ++k) {
        const Token& t = tokens[k];
        std::string_view src = text.substr(t.begin, t.end - t.begin);
        if (t.isTag) {
            if (t.closing) {
                open.pop_back();
                out.append(src);
            } else if (left > 0) {
                open.push_back(k);
                out.append(src);
            } else {
                break;
            }
            continue;
        }
        size_t i = 0;
        while (i < src.size() && left > 0) {
            utf8::Next(src, i);
            --left;
        }
        // `i` stands where utf8::Next left it, so the cut falls between code points and not inside
        // one.
        out.append(src.substr(0, i));
        if (left <= 0 && i < src.size()) {
            break;
        }
    }
    // Innermost first, so the result nests properly. Unlike the tags copied above, these are
    // written in lower case whatever the source used.
    for (size_t n = open.size(); n-- > 0;) {
        switch (tokens[open[n]].kind) {
            case TagKind::Bold:
                out += "</b>";
                break;
            case TagKind::Italic:
                out += "</i>";
                break;
            case TagKind::Size:
                out += "</size>";
                break;
            case TagKind::Color:
                out += "</color>";
                break;
        }
    }
    return out;
}

}  // namespace engine
