/*
 * Checks that the renderer draws a frame only when something visible has changed. One scene is
 * brought to rest, then altered step by step, and after each step at least one new frame must be
 * drawn before frames are skipped again. The changes pile up on the same objects, so each step
 * starts from the settled state the last one left. At the end the window's pixels are read back.
 */
#include <gtest/gtest.h>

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
    // The limit of five ends the loop even if the renderer never settles. Otherwise it stops at
    // the first skipped frame, so that skip has already happened when the count is returned.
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
    const uint64_t skipped = Renderer::skippedFrames();
    // One skip ended DrawnUntilSteady, the other is the call just above.
    EXPECT_GE(skipped, 2u);

    // Order matters: the group is faded while it is still active, since hiding it first would
    // leave the fade nothing to alter on screen.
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
    Frame window(Renderer::ReadWindowPixels());
    EXPECT_EQ(CanvasPixel(window, 10, 0), (Rgba{255, 255, 255, 255}));
}

}  // namespace
