#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/tween/InlineFunction.h"
#include "engine/tween/Tween.h"

namespace engine {

/// The text side of a text tween: shows a text changing from its old content to a new one.
/// At eased progress p the first round(p × n) visible characters of the new text are settled
/// (n: its visible length in UTF-8 code points); the rest shows the old text's characters, its
/// shown length moving from the old length to the new one, or random characters of the scramble
/// set, one per unsettled character of the new text. With rich text, markup tags never count as
/// characters and are never cut: a settled part keeps its tags whole and closes the ones still
/// open. The end of the tween shows exactly the new text.
class TextTweenState {
public:
    using Getter = InlineFunction<std::string(), 48>;
    using Setter = InlineFunction<void(const std::string&), 48>;

    void Reset(Getter get, Setter set, std::string_view to, bool richText, ScrambleMode scramble);
    /// Reads the old text (when the tween starts).
    void Start();
    /// Shows the text for eased progress `p` (clamped to 0..1; 0 is the old text exactly).
    void Apply(float p);

    /// The text for progress `p` without showing it (what Apply would show).
    const std::string& Compose(float p);

private:
    char RandomChar();

    Getter get_;
    Setter set_;
    std::string from_, to_;
    std::string fromVisible_;  // the old text's visible characters
    int fromLength_ = 0, toLength_ = 0;
    bool richText_ = true;
    ScrambleMode scramble_ = ScrambleMode::None;
    std::string prefix_;
    int prefixCount_ = -1;
    std::string buffer_, shown_;
    bool shownValid_ = false;
    uint32_t random_ = 0x9e3779b9u;
};

}  // namespace engine
