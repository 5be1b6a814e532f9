// The shipped skill texts shown through the description rules of the level-up popup and the repair
// shop: the sign moves into the number, every placeholder is filled, nothing of the format is left.

#include <gtest/gtest.h>

#include "engine/text/NetFormat.h"
#include "game/data/DataManager.h"
#include "game/data/TitleDataChecker.h"

namespace {

// Searching resumes after the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty: an empty string matches at every
// position and the loop would not end.
std::string Replace(std::string text, std::string_view from, std::string_view to) {
    for (size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size())) {
        text.replace(p, from.size(), to);
    }
    return text;
}

// One line: the first '+' (else '-') is the sign; both values get it, then it is removed from its
// place, so the shown number carries it.
std::string ShowLine(const std::string& line, const std::string& plus, const std::string& minus) {
    // A '+' anywhere in the line wins, even if a '-' stands before it; the '-' is looked for only
    // when there is no '+'.
    size_t p = line.find('+');
    if (p == std::string::npos)
        p = line.find('-');
    if (p == std::string::npos) {
        return engine::Format(line, plus, minus);
    }
    std::string c(1, line[p]);
    // The sign is put in front of both values before formatting, so "+{0}초" with "1" first becomes
    // "++1초"; erasing one character at p leaves "+1초". The position p found in the raw line still
    // fits the formatted one only while no placeholder stands before the sign, because filling a
    // placeholder shifts what follows it.
    std::string shown = engine::Format(line, c + plus, c + minus);
    shown.erase(p, 1);
    return shown;
}

class ShippedTexts : public testing::Test {
protected:
    void SetUp() override {
        std::map<std::string, std::string> map;
        std::string error;
        ASSERT_TRUE(ReadTitleDataFile(std::string(BUNGEO_SOURCE_DIR) + "/assets/TitleData/TitleData.json",
                                      map, error));
        // A fatal failure in SetUp makes the framework skip the test body, so the tests can read
        // the tables without checking the load themselves.
        ASSERT_TRUE(data.OnSetData(map));
    }
    DataManager data;
};

TEST_F(ShippedTexts, CartSkillDescriptionsShowSignedNumbers) {
    for (const auto& [label, skill] : data.InGame_CartSkillData()) {
        auto value = [&](bool isPlus) {
            float v = isPlus ? skill.plusPower : skill.minusPower;
            // Powers kept as fractions are shown as percentages: 0.02 becomes 2. The choice is
            // made separately for the plus and the minus value, since one skill can mix both
            // kinds.
            return engine::FloatText(DataManager::CheckFloaterData(skill, isPlus) ? v * 100 : v);
        };
        // The data holds a line break as a backslash followed by an 'n', two characters, so they
        // become a real newline before the text can be split into lines.
        std::string text = Replace(skill.description_ko, "\\n", "\n");
        size_t start = 0;
        // The comparison includes equality so that an empty last line after a trailing newline is
        // still looked at; the loop is left through the break when no further newline is found.
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            std::string shown = ShowLine(line, value(true), value(false));
            EXPECT_EQ(shown.find('{'), std::string::npos) << skill.name_ko << ": " << shown;
            // Lines without a placeholder carry no number, so no sign is demanded of them.
            if (line.find('{') != std::string::npos) {
                // The sign now stands right before the number.
                size_t sign = shown.find_first_of("+-");
                ASSERT_NE(sign, std::string::npos) << shown;
                // The length is tested before the next character is read. The cast matters because
                // the texts are not plain ASCII and isdigit is undefined for negative char values.
                EXPECT_TRUE(sign + 1 < shown.size() &&
                            std::isdigit(static_cast<unsigned char>(shown[sign + 1])))
                    << skill.name_ko << ": " << shown;
            }
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }
}

TEST_F(ShippedTexts, TitleSkillDescriptionsShowSignedNumbersAndEndInTheirUnit) {
    for (const auto& [label, skill] : data.Title_SkillData()) {
        float v = DataManager::CheckFloaterData(skill) ? skill.power * 100 : skill.power;
        // A title skill has a single power, so the second value is empty. The whole text goes
        // through in one call, which means only its first sign is moved.
        std::string shown = ShowLine(Replace(skill.description_ko, "\\n", "\n"), engine::FloatText(v), "");
        EXPECT_EQ(shown.find('{'), std::string::npos) << shown;
        size_t sign = shown.find_first_of("+-");
        ASSERT_NE(sign, std::string::npos) << shown;
        // If the sign is the last character, the index equals the string's size, where std::string
        // yields a null character; that is no digit, so the check fails cleanly.
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(shown[sign + 1]))) << shown;
    }
    // Examples read as a player sees them.
    const TitleSkill& patience = data.Title_SkillData().at(Title_SkillLabel::TitleSkill_0);
    EXPECT_EQ(ShowLine(patience.description_ko, engine::FloatText(patience.power), ""), "손님 인내시간 +1초");
    const TitleSkill& bonus = data.Title_SkillData().at(Title_SkillLabel::TitleSkill_1);
    EXPECT_EQ(ShowLine(bonus.description_ko, engine::FloatText(bonus.power * 100), ""),
              "최종 정산 보너스 +2%");
}

TEST_F(ShippedTexts, GuestLinesTakeTheOrderedCount) {
    for (const auto& [label, guest] : data.InGame_GuestData()) {
        // The count 3 stands in for an order: "{0}개" has to come out as "3개", with the unit
        // directly after the number.
        std::string shown = Replace(engine::Format(guest.normal_script, 3), "\\n", "\n");
        EXPECT_NE(shown.find("3개"), std::string::npos) << shown;
        EXPECT_EQ(shown.find('{'), std::string::npos) << shown;
    }
}

}  // namespace
