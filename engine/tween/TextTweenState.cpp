/*
 * Builds the in-between texts of a text tween and passes them to a setter only when they change.
 * Reset stores the target and options, Start must follow it to read the old text, and Apply then
 * shows what Compose returns for each progress value. Compose works in reused buffers, so the
 * reference it returns is overwritten by the next call.
 */
#include "engine/tween/TextTweenState.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/RichText.h"
#include "engine/ui/Utf8.h"

namespace engine {

namespace {

uint32_t nextSeed = 0x2545f491u;

// Byte offset just past the first `count` code points of `s`.
size_t CodePointOffset(std::string_view s, int count) {
    size_t i = 0;
    while (count-- > 0 && i < s.size()) {
        utf8::Next(s, i);
    }
    return i;
}

std::string_view ScrambleSet(ScrambleMode mode) {
    switch (mode) {
        case ScrambleMode::Uppercase:
            return "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        case ScrambleMode::Lowercase:
            return "abcdefghijklmnopqrstuvwxyz";
        case ScrambleMode::Numerals:
            return "0123456789";
        case ScrambleMode::All:
        case ScrambleMode::None:
            break;
    }
    return "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
}

}  // namespace

void TextTweenState::Reset(Getter get, Setter set, std::string_view to, bool richText,
                           ScrambleMode scramble) {
    get_ = std::move(get);
    set_ = std::move(set);
    to_.assign(to);
    richText_ = richText;
    scramble_ = scramble;
    toLength_ = richText ? RichTextVisibleLength(to_) : utf8::Length(to_);
    from_.clear();
    fromVisible_.clear();
    fromLength_ = 0;
    // -1 matches no settled count, so the first in-between Compose rebuilds prefix_ for the new
    // target.
    prefixCount_ = -1;
    shownValid_ = false;
    nextSeed = nextSeed * 1664525u + 1013904223u;
    // The low bit keeps random_ nonzero; the xorshift in RandomChar would stay at zero forever.
    random_ = nextSeed | 1u;
}

void TextTweenState::Start() {
    from_ = get_ ? get_() : std::string();
    fromVisible_ = richText_ ? StripRichText(from_) : from_;
    fromLength_ = utf8::Length(fromVisible_);
    // Room for the longest text Compose can build, so that composing allocates nothing.
    size_t room = to_.size() + fromVisible_.size() + static_cast<size_t>(toLength_) + 64;
    buffer_.reserve(room);
    shown_.reserve(room);
    prefix_.reserve(room);
}

char TextTweenState::RandomChar() {
    random_ ^= random_ << 13;
    random_ ^= random_ >> 17;
    random_ ^= random_ << 5;
    std::string_view set = ScrambleSet(scramble_);
    return set[random_ % set.size()];
}

const std::string& TextTweenState::Compose(float p) {
    p = std::clamp(p, 0.f, 1.f);
    if (p >= 1) {
        buffer_.assign(to_);
        return buffer_;
    }
    if (p <= 0) {
        buffer_.assign(from_);
        return buffer_;
    }
    int settled = static_cast<int>(std::lround(p * toLength_));
    // The prefix is rebuilt only when the settled count changes, so frames that settle no new
    // character skip the rich text scan.
    if (settled != prefixCount_) {
        prefixCount_ = settled;
        if (richText_) {
            prefix_ = RichTextPrefix(to_, settled);
        } else {
            prefix_.assign(to_, 0, CodePointOffset(to_, settled));
        }
    }
    buffer_.assign(prefix_);
    if (scramble_ != ScrambleMode::None) {
        // Characters are drawn anew on each call, so while scrambling two calls with the same p
        // can differ.
        for (int i = settled; i < toLength_; ++i) {
            buffer_ += RandomChar();
        }
        return buffer_;
    }
    // Old length 10, new length 4, p 0.5: settled is 2 and shownLength 7, so old characters 2 to 6
    // (from 0) follow the prefix. An old text no longer than the settled part adds no tail.
    int shownLength = static_cast<int>(std::lround(fromLength_ + (toLength_ - fromLength_) * p));
    int tailEnd = std::min(std::max(shownLength, settled), fromLength_);
    if (tailEnd > settled) {
        size_t begin = CodePointOffset(fromVisible_, settled);
        size_t end = CodePointOffset(fromVisible_, tailEnd);
        buffer_.append(fromVisible_, begin, end - begin);
    }
    return buffer_;
}

void TextTweenState::Apply(float p) {
    const std::string& text = Compose(p);
    // shown_ keeps its text across Reset, so shownValid_ is what lets the first Apply reach the
    // setter even if the text is equal.
    if (shownValid_ && text == shown_) {
        return;
    }
    shown_.assign(text);
    shownValid_ = true;
    if (set_) {
        set_(shown_);
    }
}

}  // namespace engine
