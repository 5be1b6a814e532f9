/*
 * Checks what a label shows on each frame while a text tween types, scrambles or replaces its
 * text. Run drives the engine frame by frame and records the label after each one, and the tests
 * then examine the whole sequence. Every intermediate text must be presentable, with no cut tag or
 * half character, and the last must equal the requested text exactly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/time/Time.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"
#include "engine/ui/Utf8.h"

using namespace engine;

namespace {

// Tweens, world and clock are global, so they are reset on both sides of each test. The label is
// made after the reset, since resetting the world would remove it.
class TextTweenTest : public ::testing::Test {
protected:
    void SetUp() override {
        TweenManager::Reset();
        World::Get().Reset();
        Time::Reset();
        text = GameObject::Create("Label")->AddComponent<Text>();
    }
    void TearDown() override {
        TweenManager::Reset();
        World::Get().Reset();
        Time::Reset();
    }

    // Every text shown while the tween runs, one per frame, until it ends.
    std::vector<std::string> Run(Tween t, float dt = 1.f / 30) {
        std::vector<std::string> shown;
        // The limit of 600 frames keeps a tween that never ends from hanging the test. The text is
        // recorded after the frame, so the last entry is the one left by the tween's final step.
        for (int i = 0; i < 600 && t.IsActive(); ++i) {
            Engine::Frame(dt);
            shown.push_back(text->text());
        }
        return shown;
    }

    Text* text = nullptr;
};

// An s shorter than the prefix compares unequal and gives false; an empty prefix matches
// everything.
bool StartsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

TEST_F(TextTweenTest, TypingShowsWholeTagsOnlyAndEndsOnTheExactText) {
    const std::string line = "오늘은 <color=#ff0000>붕어빵</color>을 <b>열두 개</b> 구워요!";
    const std::string visible = StripRichText(line);
    text->SetText("");
    std::vector<std::string> shown = Run(tween::TextTo(text, line, 1).SetEase(Ease::Linear).SetUpdate(true));
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), line);
    size_t previousLength = 0;
    for (const std::string& s : shown) {
        SCOPED_TRACE(s);
        // Whole tags only: what is shown parses to exactly its visible text, so no tag was cut.
        std::string plain = StripRichText(s);
        EXPECT_TRUE(StartsWith(visible, plain));
        // Both searches give the same position or both find nothing; a difference would mean the
        // tag was cut after its first characters.
        EXPECT_EQ(s.find("<color=#ff"), s.find("<color=#ff0000>"));
        EXPECT_EQ(std::count(s.begin(), s.end(), '<'), std::count(s.begin(), s.end(), '>'));
        // Opened tags are closed, so the renderer applies them and never prints them.
        EXPECT_EQ(s.find("<color") == std::string::npos, s.find("</color>") == std::string::npos);
        // Typing over an empty label may pause between frames but never takes visible text back.
        EXPECT_GE(plain.size(), previousLength);
        previousLength = plain.size();
    }
}

// The last argument turns rich text off, so the tags count as characters. The line has nine code
// points and takes ten frames, less than one per frame, so no length is skipped and the half tag
// "<b" must appear.
TEST_F(TextTweenTest, WithoutRichTextTagsAreTypedLikeAnyCharacterButCodePointsStayWhole) {
    const std::string line = "<b>가나</b>";
    text->SetText("");
    std::vector<std::string> shown = Run(tween::TextTo(text, line, 1, false).SetEase(Ease::Linear), 0.1f);
    EXPECT_EQ(shown.back(), line);
    bool sawHalfTag = false;
    for (const std::string& s : shown) {
        EXPECT_TRUE(StartsWith(line, s));
        size_t i = 0;
        while (i < s.size()) {
            EXPECT_NE(utf8::Next(s, i), U'\uFFFD') << s;  // no half of a Korean syllable
        }
        sawHalfTag |= s == "<b";
    }
    EXPECT_TRUE(sawHalfTag);
}

TEST_F(TextTweenTest, ScramblingShowsRandomDigitsForTheUnsettledCharacters) {
    text->SetText("0");
    const std::string end = "<color=#4a352c>12,345</color>";
    std::vector<std::string> shown =
        Run(tween::TextTo(text, end, 1, true, ScrambleMode::Numerals).SetEase(Ease::InQuad).SetUpdate(true),
            0.1f);
    EXPECT_EQ(shown.back(), end);
    // The last entry is left out because it is the finished text with its tags, checked above.
    for (size_t k = 0; k + 1 < shown.size(); ++k) {
        SCOPED_TRACE(shown[k]);
        std::string plain = StripRichText(shown[k]);
        EXPECT_EQ(plain.size(), 6u);  // always as long as the final text
        size_t settled = 0;
        // A random digit may match the final one by chance and be counted as settled. That does no
        // harm, as whatever follows must still be digits. An unsettled comma shows as a digit too.
        while (settled < plain.size() && plain[settled] == std::string("12,345")[settled]) {
            ++settled;
        }
        for (size_t i = settled; i < plain.size(); ++i) {
            EXPECT_TRUE(isdigit(static_cast<unsigned char>(plain[i])));
        }
    }
}

// At 0.4 s, 0.4 of three characters is 1.2, so one is settled. The length has gone from 6 towards
// 3 by the same share, to 4.8, shown as five characters. At 0.1 s the length is 5.7, still shown
// as six.
TEST_F(TextTweenTest, TypingOverAnOldTextReplacesItCharacterByCharacter) {
    text->SetText("abcdef");
    std::vector<std::string> shown = Run(tween::TextTo(text, "XYZ", 1).SetEase(Ease::Linear), 0.1f);
    EXPECT_EQ(shown.front().size(), 6u);  // 0.1 s in: nothing settled yet
    EXPECT_EQ(shown.front().substr(0, 1), "a");
    // 0.4 s in: one settled character, then the old text's next characters, its length shrinking
    // from 6 towards 3.
    EXPECT_EQ(shown[3], "Xbcde");
    EXPECT_EQ(shown.back(), "XYZ");
}
