/*
 * Holds the process-wide measurer, text scale and a version that rises when either is set to
 * something new, which lets callers detect stale cached sizes.
 */
#include "engine/ui/TextMeasurer.h"

#include "engine/ui/Utf8.h"

namespace engine {

namespace {

ApproximateTextMeasurer& approximate() {
    static ApproximateTextMeasurer m;
    return m;
}
TextMeasurer* installed = nullptr;
unsigned version = 1;
float scale = 1;

}  // namespace

// Sums per-character factors, then multiplies by size: "a b" at size 10, not bold, gives (0.55 +
// 0.3 + 0.55) * 10 = 14.
float ApproximateTextMeasurer::Width(std::string_view text, std::string_view, int size, bool bold) {
    float w = 0;
    for (size_t i = 0; i < text.size();) {
        char32_t cp = utf8::Next(text, i);
        if (cp == U' ' || cp == 0xA0) {
            w += 0.3f;
        } else if (utf8::IsWide(cp)) {
            w += 1.0f;
        } else {
            w += bold ? 0.6f : 0.55f;
        }
    }
    return w * static_cast<float>(size);
}

float ApproximateTextMeasurer::LineHeight(std::string_view, int size) {
    return 1.2f * static_cast<float>(size);
}

TextMeasurer& GetTextMeasurer() {
    return installed ? *installed : approximate();
}

void SetTextMeasurer(TextMeasurer* measurer) {
    installed = measurer;
    ++version;
}

unsigned textMeasurerVersion() {
    return version;
}

void SetTextScale(float value) {
    // Written as a negated comparison so that NaN is rejected along with zero and negatives.
    if (!(value > 0) || value == scale) {
        return;
    }
    scale = value;
    ++version;
}

float textScale() {
    return scale;
}

}  // namespace engine
