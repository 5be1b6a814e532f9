/*
 * Tests how text is laid out, drawn, cached and measured, and how fonts are chosen. The drawing
 * tests render labels into a reference frame and count lit pixels rather than compare pictures, so
 * they do not depend on exact glyph shapes. The cache tests draw frames and watch two counters:
 * how often text was rasterised and how many textures are held. The font library tests at the end
 * need no window or renderer.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/files/Paths.h"
#include "engine/log/Log.h"
#include "engine/render/CanvasRenderer.h"
#include "engine/render/FontLibrary.h"
#include "engine/render/Renderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Outline.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextMeasurer.h"
#include "tests/engine/render/RenderFixture.h"

using namespace engine;
using namespace engine::test;

namespace {

namespace fs = std::filesystem;

// Each lit pixel is either inside or outside, and a red one is counted in `red` as well.
struct Ink {
    int inside = 0, outside = 0, red = 0, blackish = 0;
};

/// Counts lit pixels of a reference frame inside and outside a canvas rectangle (with a margin).
Ink CountInk(SDL_Surface* frame, Rect r, int margin = 4) {
    Ink ink;
    for (int y = 0; y < frame->h; ++y) {
        for (int x = 0; x < frame->w; ++x) {
            Rgba p = PixelAt(frame, x, y);
            // Nearly black counts as background; the threshold also drops the faintest edges of
            // smoothed glyphs.
            if (p.r + p.g + p.b < 60) {
                continue;
            }
            // The reverse of CanvasPixel: pixel (540, 960) is the canvas point (0, 0).
            float cx = static_cast<float>(x) - 540, cy = 960 - static_cast<float>(y);
            bool in = cx >= r.x - margin && cx <= r.x + r.width + margin && cy >= r.y - margin &&
                      cy <= r.y + r.height + margin;
            (in ? ink.inside : ink.outside)++;
            // Only strong red counts. A half-covered edge pixel such as (128, 0, 0) is lit but not
            // red.
            if (p.r > 200 && p.g < 60 && p.b < 60) {
                ink.red++;
            }
        }
    }
    return ink;
}

class TextRender : public RenderTest {
protected:
    // White on an empty canvas, so that every glyph pixel stands out for CountInk.
    Text* MakeLabel(GameObject* canvas, const std::string& s, Vector2 size, int fontSize = 60) {
        auto* text = MakeRect(canvas, "Label", size)->AddComponent<Text>();
        text->SetFont("Title");
        text->SetFontSize(fontSize);
        text->SetColor({1, 1, 1, 1});
        text->SetText(s);
        return text;
    }
};

TEST_F(TextRender, RichKoreanTextIsDrawnInsideItsRectWithItsTagColours) {
    GameObject* canvas = MakeCanvas();
    Text* text =
        MakeLabel(canvas, "붕어빵 <color=#FF0000>포장마차</color> <size=40>어서 오세요</size>", {600, 300});
    text->SetAlignment(TextAnchor::MiddleCenter);

    Frame frame(Renderer::RenderReferenceFrame());
    Ink ink = CountInk(frame, {-300, -150, 600, 300});
    EXPECT_GT(ink.inside, 2000);
    EXPECT_EQ(ink.outside, 0);
    EXPECT_GT(ink.red, 200);
    // Three styles, one label: it wrapped onto more than one line inside 600 pixels.
    EXPECT_GE(text->Layout().lines.size(), 2u);
}

TEST_F(TextRender, WrapsOnlyWhereWrappingIsOnAndNeverAtNoBreakSpaces) {
    GameObject* canvas = MakeCanvas();
    Text* wrapped = MakeLabel(canvas, "하나 둘 셋 넷 다섯 여섯", {200, 600}, 50);
    // Plain spaces are the places to break: six words at size 50 do not fit into 200 pixels.
    EXPECT_GT(wrapped->Layout().lines.size(), 1u);

    Text* nbsp = MakeLabel(canvas, "하나\u00A0둘\u00A0셋\u00A0넷", {200, 600}, 50);
    // The same narrow width, but with Overflow the line runs past the rectangle instead of
    // wrapping.
    nbsp->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
    EXPECT_EQ(nbsp->Layout().lines.size(), 1u);

    // Drawn, the no-break spaces are blank, not missing-glyph boxes: the ink equals that of the
    // same words separated by plain spaces on one line.
    GameObject::DestroyImmediate(wrapped->gameObject());
    Frame withNbsp(Renderer::RenderReferenceFrame());
    // The rectangle is the whole canvas, so all ink counts as inside, even where the line
    // overflows its label.
    int nbspInk = CountInk(withNbsp, {-540, -960, 1080, 1920}).inside;
    nbsp->SetText("하나 둘 셋 넷");
    Frame withSpaces(Renderer::RenderReferenceFrame());
    int spaceInk = CountInk(withSpaces, {-540, -960, 1080, 1920}).inside;
    // The tolerance is two percent and five pixels: for 5000 lit pixels, a difference of up to 105
    // passes.
    EXPECT_NEAR(nbspInk, spaceInk, spaceInk / 50 + 5);
}

TEST_F(TextRender, OutlineSurroundsTheGlyphs) {
    GameObject* canvas = MakeCanvas();
    Text* plain = MakeLabel(canvas, "가나다", {400, 100});
    Frame before(Renderer::RenderReferenceFrame());
    // The margin of 12 leaves room for the outline, which reaches 4 units beyond the glyphs. Both
    // counts use the same margin so that they can be compared.
    Ink plainInk = CountInk(before, {-200, -50, 400, 100}, 12);

    auto* outline = plain->gameObject()->AddComponent<Outline>();
    outline->SetEffectColor({1, 0, 0, 1});
    outline->SetEffectDistance({4, -4});
    Frame after(Renderer::RenderReferenceFrame());
    Ink outlined = CountInk(after, {-200, -50, 400, 100}, 12);
    // The outline must add more than half as much again: from 2000 lit pixels to over 3000.
    EXPECT_GT(outlined.inside, plainInk.inside * 3 / 2);
    EXPECT_GT(outlined.red, 500);
    EXPECT_EQ(outlined.outside, 0);
}

TEST_F(TextRender, UnchangedLabelsAreNotRasterisedAgain) {
    GameObject* canvas = MakeCanvas();
    Text* a = MakeLabel(canvas, "정산 완료", {500, 100});
    Text* b = MakeLabel(canvas, "정산 완료", {500, 100});
    b->transform()->SetAnchoredPosition({0, -300});
    // The cache belongs to the open renderer, and its counters start with it, so the exact totals
    // below hold for this test alone.
    TextTextureCache& cache = Renderer::canvases()->textCache();

    Renderer::DrawFrame();
    // Same words, same style: one rasterisation serves both labels.
    EXPECT_EQ(cache.stats().rasterized, 1u);
    for (int i = 0; i < 5; ++i) {
        Renderer::DrawFrame();
    }
    EXPECT_EQ(cache.stats().rasterized, 1u);

    // Fading only changes how the texture is drawn.
    a->SetColor({1, 1, 1, 0.5f});
    // Both fades are alpha only, one from the label's colour and one from its group, so the white
    // texture can be kept.
    a->gameObject()->AddComponent<CanvasGroup>()->SetAlpha(0.3f);
    Renderer::DrawFrame();
    EXPECT_EQ(cache.stats().rasterized, 1u);

    // New words, a new size or a new colour need the fonts again.
    b->SetText("정산 완료!");
    Renderer::DrawFrame();
    EXPECT_EQ(cache.stats().rasterized, 2u);
    a->SetFontSize(40);
    Renderer::DrawFrame();
    EXPECT_EQ(cache.stats().rasterized, 3u);
    // The alpha stays at 0.5; it is the change from white to yellow that needs a new texture.
    a->SetColor({1, 1, 0, 0.5f});
    Renderer::DrawFrame();
    EXPECT_EQ(cache.stats().rasterized, 4u);
}

TEST_F(TextRender, TexturesOfTextsNoLongerShownAreDropped) {
    OpenWindow(108, 192);  // small: this test draws many frames
    GameObject* canvas = MakeCanvas();
    Text* typing = MakeLabel(canvas, "", {900, 100});
    const std::string words = "오늘도 따끈따끈한 붕어빵을 구워 봅시다";
    for (size_t n = 3; n <= words.size(); n += 3) {  // one Hangul syllable per step
        typing->SetText(words.substr(0, n));
        Renderer::DrawFrame();
    }
    TextTextureCache& cache = Renderer::canvases()->textCache();
    // Each step's texture goes once a frame has passed without it: the typing leaves no trail.
    EXPECT_GT(cache.stats().rasterized, 10u);
    // At most the texture shown now and the one of the step before, which had no frame without it
    // yet.
    EXPECT_LE(cache.stats().entries, 2u);
    // Runs 2 * kIdleFrames + 1 frames, well past the idle limit, so whatever is going to be
    // dropped has been.
    for (uint64_t i = 0; i <= 2 * TextTextureCache::kIdleFrames; ++i) {
        Renderer::DrawFrame();
    }
    EXPECT_EQ(cache.stats().entries, 1u);  // the label as it is now
    // Idle time counts from the last use, not from creation: a label drawn in every frame keeps
    // its texture and is not rasterised again.
    uint64_t rasterized = cache.stats().rasterized;
    Renderer::DrawFrame();
    EXPECT_EQ(cache.stats().rasterized, rasterized);

    // A label no longer drawn lets its texture go after a while (the other screen's label stays).
    typing->gameObject()->SetActive(false);
    // The entry left at the end is this label's. The inactive one is never drawn, so its texture
    // goes idle and is dropped.
    MakeLabel(canvas, "붕어빵", {400, 100});
    for (uint64_t i = 0; i <= 2 * TextTextureCache::kIdleFrames; ++i) {
        Renderer::DrawFrame();
    }
    EXPECT_EQ(cache.stats().entries, 1u);
}

TEST_F(TextRender, ALabelGoingBackToWordsAnotherStillShowsKeepsTheirTexture) {
    GameObject* canvas = MakeCanvas();
    Text* counter = MakeLabel(canvas, "0", {300, 100});
    Text* other = MakeLabel(canvas, "0", {300, 100});
    other->transform()->SetAnchoredPosition({0, -300});
    TextTextureCache& cache = Renderer::canvases()->textCache();
    Renderer::DrawFrame();
    for (int step = 1; step <= 5; ++step) {
        counter->SetText(std::to_string(step));
        // The first frame draws the new number, the second passes without the old one, whose
        // texture can then be dropped.
        Renderer::DrawFrame();
        Renderer::DrawFrame();
    }
    // "0" is still on screen in the other label; "1" to "4" went, "5" is shown.
    EXPECT_EQ(cache.stats().entries, 2u);
    // The counter leaves "5" for words whose texture the other label has kept in use, so the next
    // frame must find it in the cache.
    counter->SetText("0");
    const uint64_t rasterized = cache.stats().rasterized;
    Renderer::DrawFrame();
    EXPECT_EQ(cache.stats().rasterized, rasterized);
}

TEST_F(TextRender, MeasurerMatchesTheFontsWhileTheRendererIsOpen) {
    // While the renderer is open, widths come from the real fonts. Shutting it down puts the
    // headless estimate back.
    float real = GetTextMeasurer().Width("붕어빵", "Title", 60, false);
    EXPECT_GT(real, 100);
    Renderer::Shutdown();
    float approximate = GetTextMeasurer().Width("붕어빵", "Title", 60, false);
    // Each of the three glyphs is taken to be as wide as the font size: 3 * 60 = 180.
    EXPECT_FLOAT_EQ(approximate, 180);  // three wide glyphs of the headless estimate
    EXPECT_NE(real, approximate);
}

TEST(FontLibraryTest, NoKoreanFontIsAClearErrorNamingThePackage) {
    // The process id keeps test runs that go on at the same time out of each other's directory.
    fs::path empty = fs::temp_directory_path() / ("bungeo-nofonts-" + std::to_string(::getpid()));
    fs::create_directories(empty);
    // The asset root and the library's own directory are both empty, so no font file can come from
    // either.
    Paths::SetAssetRoot(empty);
    FontLibrary fonts(empty.string());
    std::string error;
    EXPECT_FALSE(fonts.Open(error));
    EXPECT_NE(error.find("fonts-nanum"), std::string::npos) << error;
    // The asset root is global, so it is put back before the directory is removed; later tests
    // must not look there.
    Paths::SetAssetRoot({});
    fs::remove_all(empty);
}

TEST(FontLibraryTest, RolesFollowTheFontKeyAndBoldRuns) {
    EXPECT_EQ(FontLibrary::Role("Title", false), "Title");
    // A bold run takes the bold role of its font. A key that is already bold does not get a second
    // suffix, and an unknown key falls back to Body.
    EXPECT_EQ(FontLibrary::Role("Title", true), "TitleBold");
    EXPECT_EQ(FontLibrary::Role("TitleBold", false), "TitleBold");
    EXPECT_EQ(FontLibrary::Role("Body", true), "BodyBold");
    EXPECT_EQ(FontLibrary::Role("Unknown", false), "Body");
    std::string buffer;
    // The no-break space, two bytes in UTF-8, and the tab each become one plain space. The escape
    // takes exactly four hex digits, so the `b` after it is a letter of its own.
    EXPECT_STREQ(FontLibrary::Printable("a\u00A0b\tc", buffer), "a b c");
}

}  // namespace
