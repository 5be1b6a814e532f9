/*
 * Builds the wording of a title skill from its description format and a number. RepairShownValue
 * yields that number from the skill's power and level count, and RepairDescription puts it, signed
 * and coloured, into the format.
 */
#include "game/views/repair/RepairText.h"

#include <cmath>

#include "engine/text/NetFormat.h"
#include "game/data/DataManager.h"
#include "game/present/Util.h"
#include "game/present/lang/TitleText.h"

namespace {

constexpr const char* kValueColour = "527bf4";

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    // The search resumes behind the inserted text, so a replacement that contains `from` is not
    // replaced again; `from` must not be empty.
    for (size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size())) {
        text.replace(p, from.size(), to);
    }
}

}  // namespace

std::string RepairDescription(const TitleSkill& skill, float value, bool lineBreaks) {
    std::string format = title_text::Description(skill);
    if (lineBreaks) {
        // Before the sign is looked for, so that its position is the one in the finished text.
        ReplaceAll(format, "\\n", "\n");
    }
    const bool plus = format.find('+') != std::string::npos;
    const char sign = plus ? '+' : '-';
    const size_t at = format.find(sign);
    const std::string shown =
        Util::ChangeColorWord(kValueColour, std::string(1, sign) + engine::Format("{0}", value));
    std::string text = engine::Format(format, shown);
    // The number now carries its own sign, so the format's one goes. "+{0}초" with 5 has its sign
    // at 0; formatting gives a plain "+" before the coloured "+5", and erasing index 0 leaves only
    // the coloured one. The index still fits because the text in front of the placeholder is
    // unchanged.
    if (at != std::string::npos && at < text.size()) {
        text.erase(at, 1);
    }
    return text;
}

float RepairShownValue(const TitleSkill& skill, int levels) {
    const double value =
        static_cast<double>(skill.power) * levels * (DataManager::CheckFloaterData(skill) ? 100 : 1);
    // Four decimals at most: 3 × 0.05 × 100 reads 15, not the float's 15.000001.
    return static_cast<float>(std::round(value * 10000) / 10000);
}
