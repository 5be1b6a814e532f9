/*
 * Checks the rich text parser and the Text component that measures and lays out its runs. The
 * parser tests call the free functions directly, while the Text tests put a box of known size on
 * the canvas and compare sizes, lines and positions. Their numbers come from the approximate
 * measurer: per unit of font size a wide glyph is 1 wide, a Latin one 0.55, a space 0.3, and a
 * line is 1.2 high. The text scale and the installed measurer are global, so a test that changes
 * one puts it back before it ends.
 */
#include <gtest/gtest.h>

#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextMeasurer.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;

namespace {

// The four channels all differ, so a swapped channel shows, and the half alpha reveals whether a
// colour tag keeps the base's fade.
const Color kBase{0.2f, 0.3f, 0.4f, 0.5f};

// A new run starts wherever the style changes, so the lone space between two tagged words is a run
// of its own. Nested tags add up: the fourth run is both size 60 and bold.
TEST(RichTextTest, TagsBecomeRuns) {
    auto runs = ParseRichText("가 <color=#527bf4>파란</color> <size=60><b>큰</b></size>끝", kBase, 40);
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[0].text, "가 ");
    EXPECT_EQ(runs[0].color, kBase);
    EXPECT_FALSE(runs[0].colored);
    EXPECT_EQ(runs[1].text, "파란");
    EXPECT_TRUE(runs[1].colored);
    EXPECT_EQ(runs[1].color.R8(), 0x52);
    EXPECT_EQ(runs[1].color.B8(), 0xf4);
    EXPECT_FLOAT_EQ(runs[1].color.a, 0.5f) << "the base alpha still fades a coloured word";
    EXPECT_EQ(runs[2].text, " ");
    EXPECT_EQ(runs[3].text, "큰");
    EXPECT_EQ(runs[3].size, 60);
    EXPECT_TRUE(runs[3].bold);
    EXPECT_EQ(runs[4].text, "끝");
    EXPECT_EQ(runs[4].size, 40);
    EXPECT_FALSE(runs[4].bold);
}

// White has full alpha, so the tag's 0x80 comes through unchanged. Closing the inner colour
// returns to the outer one and not to the base, so colours must be kept as a stack.
TEST(RichTextTest, EightDigitColoursCarryAlphaAndNest) {
    auto runs = ParseRichText("<color=#FF000080>a<color=#00FF00>b</color>c</color>", Color::white(), 10);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].color.A8(), 0x80);
    EXPECT_EQ(runs[1].color.G8(), 0xFF);
    EXPECT_EQ(runs[1].color.R8(), 0);
    EXPECT_EQ(runs[2].color, runs[0].color) << "back to the outer colour";
}

// A tag counts only when it is known, its value parses and its close matches the innermost open
// tag; otherwise it stays visible as typed. In the crossed case </b> arrives while <i> is
// innermost, so it stays text, </i> then closes its pair, and <b> is left unclosed.
TEST(RichTextTest, BrokenTagsStayText) {
    struct Case {
        const char* in;
        const char* shown;
    };
    const Case cases[] = {
        {"<b>never closed", "<b>never closed"},
        {"stray</b> close", "stray</b> close"},
        {"<color=#12>bad colour</color>", "<color=#12>bad colour</color>"},
        {"<size=big>x</size>", "<size=big>x</size>"},
        {"<b><i>crossed</b></i>", "<b>crossed</b>"},  // only the <i> pair closes in order
        {"a < b > c", "a < b > c"},
        {"<u>unknown</u>", "<u>unknown</u>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StripRichText(c.in), c.shown) << c.in;
    }
    // The crossed case: <i> never closes in order, so only what pairs up counts.
    auto runs = ParseRichText("<b><i>x</b>", Color::white(), 10);
    // Tags that stay text join the text around them, so the whole input is one run rather than one
    // per rejected tag.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].text, "<b><i>x</b>");
}

// The parser leaves breaks to the layout: a newline stays inside its run and does not split it.
// The second run starts only because <b> does.
TEST(RichTextTest, NoBreakSpacesAndLineBreaksAreKept) {
    std::string text = "붕어빵\u00A0세\u00A0개\n<b>두 번째</b>";
    auto runs = ParseRichText(text, Color::white(), 10);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, "붕어빵\u00A0세\u00A0개\n");
    EXPECT_EQ(runs[1].text, "두 번째");
}

// The count is in visible characters, not bytes; each of these Hangul letters takes three bytes in
// UTF-8. A cut inside a tag pair adds the closing tag (count 2), a tag with nothing shown yet is
// left out (count 1), and a count past the end gives the whole text (count 9).
TEST(RichTextTest, PrefixKeepsTagsWholeAndClosesThem) {
    const char* text = "가<color=#FFDF92>나다</color>라";
    struct Case {
        int count;
        const char* prefix;
    };
    const Case cases[] = {
        {0, ""},
        {1, "가"},
        {2, "가<color=#FFDF92>나</color>"},
        {3, "가<color=#FFDF92>나다</color>"},
        {4, "가<color=#FFDF92>나다</color>라"},
        {9, "가<color=#FFDF92>나다</color>라"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RichTextPrefix(text, c.count), c.prefix) << c.count;
    }
    EXPECT_EQ(RichTextVisibleLength(text), 4);
}

class TextTest : public uitest::UiTest {
protected:
    // Makes a Text whose box has exactly the given size: the anchors are left at one point, so the
    // size delta is the whole size.
    Text* MakeText(Vector2 size, int fontSize = 40) {
        GameObject* o = GameObject::Create("Text", canvasObject->transform());
        o->transform()->SetSizeDelta(size);
        auto* t = o->AddComponent<Text>();
        t->SetFontSize(fontSize);
        return t;
    }
};

TEST_F(TextTest, PreferredSizeWithTheApproximateMeasurer) {
    Text* t = MakeText({1000, 100});
    t->SetText("가나 AB");
    // Two wide glyphs (40 each), a space (12), two Latin glyphs (22 each).
    EXPECT_FLOAT_EQ(t->preferredWidth(), 80 + 12 + 44);
    // One line is 1.2 times the font size: 1.2 x 40 = 48.
    EXPECT_FLOAT_EQ(t->preferredHeight(), 48);
    t->SetText("가나\n다");
    EXPECT_FLOAT_EQ(t->preferredWidth(), 80) << "the longest line";
    EXPECT_FLOAT_EQ(t->preferredHeight(), 96);
    t->SetLineSpacing(1.5f);
    // The spacing multiplies each line's height: 2 lines x 48 x 1.5 = 144.
    EXPECT_FLOAT_EQ(t->preferredHeight(), 144);
    t->SetText("<size=80>가</size>");
    EXPECT_FLOAT_EQ(t->preferredWidth(), 80) << "tags are not measured; sizes are";
    t->SetText("");
    // Empty text takes no height at all, not that of one blank line.
    EXPECT_FLOAT_EQ(t->preferredHeight(), 0);
}

TEST_F(TextTest, WrapsAtSpacesNeverAtNoBreakSpaces) {
    Text* t = MakeText({130, 400});
    t->SetText("가나 다라 마바");  // words of 80 with 12 spaces: two fit on no line of 130
    const TextLayout& a = t->Layout();
    EXPECT_EQ(a.lines.size(), 3u);
    // The preferred height counts the lines after wrapping to the box's present width, so a
    // narrower box asks for more height.
    EXPECT_FLOAT_EQ(t->preferredHeight(), 3 * 48);

    t->SetText("가나\u00A0다라");  // one word of 172: breaks between characters instead
    const TextLayout& b = t->Layout();
    ASSERT_EQ(b.lines.size(), 2u);
    // 40 + 40 + 12 = 92 fits in 130, while the next glyph would make it 132. The no-break space at
    // the line's end still counts towards the width.
    EXPECT_FLOAT_EQ(b.lines[0].width, 80 + 12 + 0) << "가, 나 and the no-break space fit; 다 does not";

    t->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
    EXPECT_EQ(t->Layout().lines.size(), 1u);
}

// A third line would need 3 x 48 = 144 of the 100 available. Lines that do not fit are left out of
// the layout, so code that reads it sees only what is shown.
TEST_F(TextTest, TruncatesLinesBelowTheBoxUnlessOverflowing) {
    Text* t = MakeText({1000, 100});
    t->SetText("1\n2\n3\n4");
    EXPECT_EQ(t->Layout().lines.size(), 2u) << "two lines of 48 fit in 100";
    t->SetVerticalOverflow(VerticalWrapMode::Overflow);
    EXPECT_EQ(t->Layout().lines.size(), 4u);
}

// Positions are relative to the box's centre with y upwards, and top is a line's upper edge. Text
// 80 wide and 48 high starts at -40 and 24 when centred; at the lower right it starts at 200 - 80
// = 120.
TEST_F(TextTest, AlignmentPlacesLinesInTheBox) {
    Text* t = MakeText({400, 200});  // local x -200..200, y -100..100
    t->SetText("가나");
    t->SetAlignment(TextAnchor::MiddleCenter);
    const TextLayout& l = t->Layout();
    ASSERT_EQ(l.lines.size(), 1u);
    EXPECT_FLOAT_EQ(l.pieces[0].x, -40);
    EXPECT_FLOAT_EQ(l.lines[0].top, 24);
    t->SetAlignment(TextAnchor::LowerRight);
    EXPECT_FLOAT_EQ(t->Layout().pieces[0].x, 120);
    EXPECT_FLOAT_EQ(t->Layout().lines[0].top, -100 + 48);
}

TEST_F(TextTest, BestFitShrinksToTheBox) {
    Text* t = MakeText({200, 60});
    // Overflow keeps the text on one line, but the best fit still respects the box's width. If it
    // did not, five glyphs would get the 50 that the height allows instead of 200 / 5 = 40.
    t->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
    t->SetResizeTextForBestFit(true);
    t->SetResizeTextMinSize(10);
    t->SetResizeTextMaxSize(80);
    t->SetText("가나다라마");  // 5 wide glyphs in 200: at most size 40
    EXPECT_EQ(t->EffectiveFontSize(), 40);
    t->SetText("가");  // limited by the height: 1.2 x size <= 60
    EXPECT_EQ(t->EffectiveFontSize(), 50);
}

TEST_F(TextTest, TheTextScaleGrowsTextsAsFarAsTheirBoxesAllow) {
    // The scale applies to every Text, so the destructor resets it however the test is left.
    struct BackToOne {
        ~BackToOne() { SetTextScale(1.f); }
    } backToOne;
    Text* roomy = MakeText({1000, 400});
    roomy->SetText("가나 <size=20>다</size>");
    Text* tight = MakeText({1000, 54});  // one line of 40 (48 high) fits, of 60 (72) does not
    tight->SetText("가나");
    const float widthBefore = roomy->preferredWidth();
    // Here 40 grows to 60 and the tagged 20 to 30. The roomy width goes from 80 + 12 + 20 = 112 to
    // 120 + 18 + 30 = 168. The tight box stops earlier, at 54 / 1.2 = 45.
    SetTextScale(1.5f);
    EXPECT_EQ(roomy->EffectiveFontSize(), 60);
    EXPECT_FLOAT_EQ(roomy->preferredHeight(), 72) << "preferred sizes grow, so layouts reflow";
    EXPECT_FLOAT_EQ(roomy->preferredWidth(), widthBefore * 1.5f) << "tagged runs grow alike";
    EXPECT_EQ(tight->EffectiveFontSize(), 45) << "the largest size whose line fits the box";
    EXPECT_EQ(tight->Layout().lines.size(), 1u);
    SetTextScale(1.f);
    EXPECT_EQ(roomy->EffectiveFontSize(), 40);
    EXPECT_EQ(tight->EffectiveFontSize(), 40) << "never below its own size";
    SetTextScale(0.f);  // refused
    EXPECT_FLOAT_EQ(textScale(), 1.f);
}

// Measures by bytes times font size, with lines as high as the font size. Both rules differ from
// the approximate measurer's, so a result shows which of the two was asked.
struct FixedMeasurer : TextMeasurer {
    float Width(std::string_view utf8, std::string_view, int size, bool) override {
        return static_cast<float>(utf8.size()) * static_cast<float>(size);
    }
    float LineHeight(std::string_view, int size) override { return static_cast<float>(size); }
};

TEST_F(TextTest, AnInstalledMeasurerReplacesTheApproximateOne) {
    Text* t = MakeText({1000, 100}, 10);
    t->SetText("ab");
    EXPECT_FLOAT_EQ(t->preferredWidth(), 11);
    FixedMeasurer m;
    // The width was already measured as 11, so the 20 expected next appears only if installing a
    // measurer discards stored sizes.
    SetTextMeasurer(&m);
    EXPECT_FLOAT_EQ(t->preferredWidth(), 20) << "cached sizes are dropped";
    EXPECT_FLOAT_EQ(t->preferredHeight(), 10);
    // The measurer lives on this test's stack, so it has to be uninstalled before the test ends;
    // null brings back the approximate one.
    SetTextMeasurer(nullptr);
    EXPECT_FLOAT_EQ(t->preferredWidth(), 11);
}

}  // namespace
