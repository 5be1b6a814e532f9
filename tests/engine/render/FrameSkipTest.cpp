/*
 * Checks that the renderer skips a frame when nothing has changed, and that after a change the
 * window ends up right even if only part of it was redrawn. Both tests build a small canvas,
 * render until a frame is skipped, then apply a table of changes, one on top of another. Renderer
 * state is static, so each change is measured against the settled frame the one before it left.
 * The second test also invalidates the window and compares the partial result with a whole redraw,
 * byte for byte.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/engine/render/RenderFixture.h"

using namespace engine;
using namespace engine::test;

namespace {

using FrameSkip = RenderTest;

/// Frames drawn before one is skipped (a new label or a pre-scaled copy can take a second one).
int DrawnUntilSteady() {
    int drawn = 0;
    // The cap of five ends the loop if the renderer never settles. A result of 5 therefore means
    // no skip was seen; a smaller one means the last call skipped its frame.
    while (drawn < 5 && Renderer::RenderFrameIfChanged()) {
        ++drawn;
    }
    return drawn;
}

TEST_F(FrameSkip, AnUnchangedFrameIsSkippedAndAnyChangeIsDrawn) {
    GameObject* canvas = MakeCanvas();
    auto* box = MakeRect(canvas, "Box", {200, 200})->AddComponent<Image>();
    box->SetColor({1, 0, 0, 1});
    auto* label = MakeRect(canvas, "Label", {600, 120}, {0, 400})->AddComponent<Text>();
    label->SetFontSize(60);
    label->SetText("12");
    GameObject* group = MakeRect(canvas, "Group", {100, 100}, {0, -400});
    group->AddComponent<CanvasGroup>();
    group->AddComponent<Image>()->SetColor({0, 0, 1, 1});

    EXPECT_GE(DrawnUntilSteady(), 1);
    EXPECT_FALSE(Renderer::RenderFrameIfChanged());
    // At least two skips are expected by now: the call that ended DrawnUntilSteady and the one
    // just above.
    const uint64_t skipped = Renderer::skippedFrames();
    EXPECT_GE(skipped, 2u);

    // The changes pile up in this order, so the group's alpha is changed while the group is still
    // active and it is hidden only afterwards.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"colour",
         [&] {
             box->SetColor({0, 1, 0, 1});
         }},
        {"position",
         [&] {
             box->transform()->SetAnchoredPosition({10, 0});
         }},
        {"size",
         [&] {
             box->transform()->SetSizeDelta({210, 200});
         }},
        {"text", [&] { label->SetText("13"); }},
        {"group alpha", [&] { group->GetComponent<CanvasGroup>()->SetAlpha(0.5f); }},
        {"hidden", [&] { group->SetActive(false); }},
        {"new graphic",
         [&] {
             MakeRect(canvas, "More", {50, 50})->AddComponent<Image>();
         }},
        {"window pixels lost", [] { Renderer::Invalidate(); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        change();
        EXPECT_GE(DrawnUntilSteady(), 1);
    }
    // What the window shows is the last state, not an older frame.
    box->SetColor({1, 1, 1, 1});
    DrawnUntilSteady();
    // The position case moved the box to (10, 0), so the pixel sampled below is its centre.
    Frame window(Renderer::ReadWindowPixels());
    EXPECT_EQ(CanvasPixel(window, 10, 0), (Rgba{255, 255, 255, 255}));
}

/// Whether two window reads hold the same pixels.
bool SamePixels(SDL_Surface* a, SDL_Surface* b) {
    if (!a || !b || a->w != b->w || a->h != b->h) {
        return false;
    }
    for (int y = 0; y < a->h; ++y) {
        // Rows are compared one at a time because the pitch may be larger than the visible row,
        // and padding bytes must not count. The width times 4 relies on four bytes per pixel.
        if (std::memcmp(static_cast<const uint8_t*>(a->pixels) + y * a->pitch,
                        static_cast<const uint8_t*>(b->pixels) + y * b->pitch,
                        static_cast<size_t>(a->w) * 4) != 0) {
            return false;
        }
    }
    return true;
}

// A frame in which a few calls changed draws only where they were and are now; the window then
// shows exactly what a whole frame would, black bars included.
TEST_F(FrameSkip, OnlyWhereCallsChangedIsDrawnAgainAndTheWindowShowsWhatAWholeFrameWould) {
    OpenWindow(720, 960);  // a 540 wide column between two bars
    // 720 * 960 = 691200 pixels, bars included; the 540 x 960 column alone is 518400.
    const int64_t whole = int64_t{720} * 960;
    GameObject* canvas = MakeCanvas();
    auto* background = MakeStretched(canvas, "Background")->AddComponent<Image>();
    background->SetColor({0.2f, 0.3f, 0.5f, 1});
    auto* box = MakeRect(canvas, "Box", {200, 200}, {-200, 300})->AddComponent<Image>();
    box->SetColor({1, 0, 0, 1});
    auto* panel = MakeRect(canvas, "Panel", {500, 300}, {0, -300})->AddComponent<Image>();
    panel->SetColor({1, 1, 1, 0.5f});
    auto* label = MakeRect(canvas, "Label", {600, 120}, {0, -300})->AddComponent<Text>();
    label->SetFontSize(60);
    label->SetText("붕어빵 12");
    label->SetColor({0, 0, 0, 1});
    DrawnUntilSteady();

    struct Case {
        const char* name;
        std::function<void()> change;
        // True when the change must redraw at most half the window, false when it must redraw all
        // of it.
        bool partial;
    };
    const Case cases[] = {
        {"a label fades",
         [&] {
             label->SetColor({0, 0, 0, 0.4f});
         },
         true},
        {"a box moves: its old place is drawn again too",
         [&] {
             box->transform()->SetAnchoredPosition({250, 500});
         },
         true},
        {"a translucent panel over the label changes",
         [&] {
             panel->SetColor({0, 1, 0, 0.3f});
         },
         true},
        {"a box at the column's edge, over the bar's line",
         [&] {
             // The 200 wide box now spans x from -600 to -400 and so crosses the canvas edge at
             // -540, where the bar begins.
             box->transform()->SetAnchoredPosition({-500, 0});
         },
         true},
        {"the whole background changes",
         [&] {
             // The background fills the column, three quarters of the window, so this counts as a
             // whole redraw.
             background->SetColor({0.5f, 0.1f, 0.1f, 1});
         },
         false},
        {"a graphic comes",
         [&] {
             MakeRect(canvas, "More", {50, 50})->AddComponent<Image>();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        // Stops the test if nothing was drawn, since the pixel count below would then belong to an
        // earlier frame.
        ASSERT_TRUE(Renderer::RenderFrameIfChanged());
        if (c.partial) {
            EXPECT_GT(Renderer::lastRedrawnPixels(), 0);
            EXPECT_LE(Renderer::lastRedrawnPixels() * 2, whole);
        } else {
            EXPECT_EQ(Renderer::lastRedrawnPixels(), whole);
        }
        DrawnUntilSteady();  // a label's new texture may take one whole frame more
        // The partly redrawn window has to be read before Invalidate, because the next frame draws
        // over everything.
        Frame drawn(Renderer::ReadWindowPixels());
        Renderer::Invalidate();
        ASSERT_TRUE(Renderer::RenderFrameIfChanged());
        EXPECT_EQ(Renderer::lastRedrawnPixels(), whole) << "a lost window draws everything";
        Frame full(Renderer::ReadWindowPixels());
        EXPECT_TRUE(SamePixels(drawn.s, full.s));
    }
}

}  // namespace
