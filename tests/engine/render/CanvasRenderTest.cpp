/*
 * Builds small canvas scenes, draws them and compares single pixels with the colours that geometry
 * and blending predict. Many tests take an off-screen picture from RenderReferenceFrame; those
 * about the window call DrawFrame first and then read its pixels back. CanvasPixel counts in
 * canvas units from the centre with y upwards, while PixelAt takes pixels of the output. The
 * caching tests also read counters that change with the number of frames drawn, so the count and
 * order of their draw calls matter.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/CanvasRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScaledTextureCache.h"
#include "engine/resource/Sprite.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Outline.h"
#include "engine/ui/Text.h"
#include "tests/engine/render/RenderFixture.h"

using namespace engine;
using namespace engine::test;

namespace {

namespace fs = std::filesystem;

const Rgba kBlack{0, 0, 0, 255};
const Rgba kRed{255, 0, 0, 255};
const Rgba kGreen{0, 255, 0, 255};
const Rgba kWhite{255, 255, 255, 255};

/// A 30 x 30 sheet: a 10-pixel red frame around a green centre, sliced with 10-pixel borders.
struct FramedSheet {
    // The sprite stored in this sheet points back to it, so a copied FramedSheet would still refer
    // to the first one. Tests keep it as a local and pass out only the sprite's address.
    SpriteSheet sheet;
    FramedSheet() {
        // The process id keeps test processes running at the same time from writing to one file.
        fs::path file =
            fs::temp_directory_path() / ("bungeo-render-frame-" + std::to_string(::getpid()) + ".png");
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 30, 30, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 0, 0, 255));
        SDL_Rect centre{10, 10, 10, 10};
        SDL_FillRect(s, &centre, SDL_MapRGBA(s->format, 0, 255, 0, 255));
        IMG_SavePNG(s, file.string().c_str());
        SDL_FreeSurface(s);
        sheet.path = "Sprites/Test/Frame";
        sheet.imageFile = file.string();
        sheet.width = sheet.height = 30;
        Sprite sprite;
        sprite.sheet = &sheet;
        sprite.name = "Frame";
        sprite.rect = {0, 0, 30, 30};
        // Ten pixels off each side of 30 leave the 10 x 10 green centre as the stretchable part.
        for (float& b : sprite.border) {
            b = 10;
        }
        sheet.sprites.push_back(sprite);
    }
    // The picture stays on disk until the test ends, since a sheet dropped midway may have to be
    // loaded again.
    ~FramedSheet() { fs::remove(sheet.imageFile); }
    // The address holds as long as nothing more is added to the sprites vector.
    const Sprite* sprite() const { return &sheet.sprites[0]; }
};

using CanvasRender = RenderTest;

TEST_F(CanvasRender, HalfFilledBarCoversExactlyItsLeftHalf) {
    GameObject* canvas = MakeCanvas();
    auto* bar = MakeRect(canvas, "Bar", {400, 100})->AddComponent<Image>();
    bar->SetColor({1, 0, 0, 1});
    bar->SetType(Image::Type::Filled);
    bar->SetFillMethod(Image::FillMethod::Horizontal);
    // The bar spans x -200..200, so half of it ends at x 0; the samples at -5 and 5 lie on either
    // side of that edge.
    bar->SetFillAmount(0.5f);

    Frame frame(Renderer::RenderReferenceFrame());
    // Stops here if there is no picture, because the pixel reads below need a surface.
    ASSERT_TRUE(frame.s);
    EXPECT_EQ(CanvasPixel(frame, -195, 0), kRed);     // left end
    EXPECT_EQ(CanvasPixel(frame, -5, 40), kRed);      // just left of the middle
    EXPECT_EQ(CanvasPixel(frame, 5, 0), kBlack);      // just right of the middle
    EXPECT_EQ(CanvasPixel(frame, 195, 0), kBlack);    // right end
    EXPECT_EQ(CanvasPixel(frame, -100, 60), kBlack);  // above the bar

    // The same amount now grows from the other end and covers x 0..200.
    bar->SetFillOrigin(static_cast<int>(Image::OriginHorizontal::Right));
    Frame fromRight(Renderer::RenderReferenceFrame());
    EXPECT_EQ(CanvasPixel(fromRight, -5, 0), kBlack);
    EXPECT_EQ(CanvasPixel(fromRight, 5, 0), kRed);
}

TEST_F(CanvasRender, NineSliceKeepsItsBordersWhenStretched) {
    FramedSheet sheet;
    GameObject* canvas = MakeCanvas();
    auto* panel = MakeRect(canvas, "Panel", {300, 200})->AddComponent<Image>();
    panel->SetSprite(sheet.sprite());
    panel->SetType(Image::Type::Sliced);

    Frame frame(Renderer::RenderReferenceFrame());
    // Panel spans x -150..150, y -100..100; its frame stays 10 pixels thick.
    EXPECT_EQ(CanvasPixel(frame, -145, 0), kRed);
    // This is 15 pixels in from the left edge, past the 10-pixel border. If the border were
    // stretched with the panel it would be 100 wide and this point red.
    EXPECT_EQ(CanvasPixel(frame, -135, 0), kGreen);
    EXPECT_EQ(CanvasPixel(frame, 0, 95), kRed);
    EXPECT_EQ(CanvasPixel(frame, 0, 85), kGreen);
    EXPECT_EQ(CanvasPixel(frame, 145, -95), kRed);  // a corner
    EXPECT_EQ(CanvasPixel(frame, 0, 0), kGreen);

    // Only the middle piece is left out: the background shows through while the frame stays.
    panel->SetFillCenter(false);
    Frame hollow(Renderer::RenderReferenceFrame());
    EXPECT_EQ(CanvasPixel(hollow, 0, 0), kBlack);
    EXPECT_EQ(CanvasPixel(hollow, -145, 0), kRed);

    // Smaller than its two borders: the borders shrink together instead of overlapping.
    panel->SetFillCenter(true);
    // Two 10-pixel borders need 20 pixels but have 10, so each shrinks to 5. They meet at x 0,
    // which leaves no green and makes both -3 and 3 red.
    panel->transform()->SetSizeDelta({10, 10});
    Frame tiny(Renderer::RenderReferenceFrame());
    EXPECT_EQ(CanvasPixel(tiny, -3, 0), kRed);
    EXPECT_EQ(CanvasPixel(tiny, 3, 0), kRed);
}

TEST_F(CanvasRender, SteadyStretchedSpritesGetOnePreScaledCopyThatLooksTheSame) {
    FramedSheet sheet;
    GameObject* canvas = MakeCanvas();
    auto* img = MakeRect(canvas, "Big", {300, 300})->AddComponent<Image>();
    img->SetSprite(sheet.sprite());
    // The size stays the same over three frames in a row, long enough for a pre-scaled copy to be
    // made. The first picture shows the stretch before it and the third the result after it.
    Frame first(Renderer::RenderReferenceFrame());
    Frame second(Renderer::RenderReferenceFrame());
    Frame third(Renderer::RenderReferenceFrame());
    // Stretched ten times: the red frame is 100 pixels wide, the green centre in the middle.
    for (SDL_Surface* f : {first.s, second.s, third.s}) {
        EXPECT_EQ(CanvasPixel(f, -140, 0), kRed);
        EXPECT_EQ(CanvasPixel(f, 0, 0), kGreen);
        EXPECT_EQ(CanvasPixel(f, 0, 140), kRed);
        EXPECT_EQ(CanvasPixel(f, 160, 0), kBlack);
    }
    // The red edge is at x -50, so this point lies close to it, where two ways of smoothing may
    // differ. Hence the wide tolerance, unlike the exact checks in flat areas.
    EXPECT_TRUE(Near(CanvasPixel(first, -60, 0), CanvasPixel(third, -60, 0), 40));
    ScaledTextureCache& scaled = *Renderer::scaledCopies();
    EXPECT_EQ(scaled.copies(), 1u);

    // A size that changes every frame (a tween) is left to SDL and leaves nothing behind.
    for (int i = 0; i < 200; ++i) {
        // Widths run from 300 to 499, each drawn for a single frame, so none but the first is ever
        // steady.
        img->transform()->SetSizeDelta({300.f + static_cast<float>(i), 300});
        Renderer::DrawFrame();
    }
    EXPECT_EQ(scaled.copies(), 1u);
    // Sizes seen once must be forgotten as well, not just left without a copy: 200 widths were
    // drawn, yet fewer than 80 records may remain.
    EXPECT_LT(scaled.tracked(), 80u);
    img->transform()->SetSizeDelta({300, 300});
    Frame back(Renderer::RenderReferenceFrame());
    EXPECT_EQ(CanvasPixel(back, 0, 0), kGreen);
}

TEST_F(CanvasRender, ABarGrowingSlowlyLeavesNoTrailOfCopies) {
    FramedSheet sheet;
    GameObject* canvas = MakeCanvas();
    auto* bar = MakeRect(canvas, "Bar", {60, 200})->AddComponent<Image>();
    bar->SetSprite(sheet.sprite());
    ScaledTextureCache& scaled = *Renderer::scaledCopies();
    // A pixel taller every third frame: each height is steady long enough to get a copy.
    for (int step = 0; step < 40; ++step) {
        bar->transform()->SetSizeDelta({60, 200.f + static_cast<float>(step)});
        for (int i = 0; i < 3; ++i) {
            Renderer::DrawFrame();
        }
    }
    // Forty heights were each held for three frames. With at most two copies left, old ones have
    // to go as new ones arrive, without waiting for the long unused period.
    EXPECT_LE(scaled.copies(), 2u);
    Frame now(Renderer::RenderReferenceFrame());
    EXPECT_EQ(CanvasPixel(now, 0, 0), kGreen);
}

TEST_F(CanvasRender, WhatIsNoLongerDrawnIsReleasedAndComesBackWhenDrawnAgain) {
    FramedSheet sheet;
    GameObject* canvas = MakeCanvas();
    auto* img = MakeRect(canvas, "Big", {300, 300})->AddComponent<Image>();
    img->SetSprite(sheet.sprite());
    // Three frames at one size are enough for a copy to exist, so there is something to release
    // below.
    for (int i = 0; i < 3; ++i) {
        Renderer::DrawFrame();
    }
    ScaledTextureCache& scaled = *Renderer::scaledCopies();
    ASSERT_EQ(scaled.copies(), 1u);
    ASSERT_EQ(Renderer::canvases()->sheets().loadedCount(), 1);

    // The screen that drew it has gone: a few seconds later neither the copy nor the sheet is held.
    img->gameObject()->SetActive(false);
    // Age is counted in frames, so the test draws instead of waiting. The extra 120 mean the
    // release need not fall on the very frame where the limit is reached.
    for (uint64_t i = 0; i < SheetTextures::kUnusedFrames + 120; ++i) {
        Renderer::DrawFrame();
    }
    EXPECT_EQ(scaled.copies(), 0u);
    // The byte total has to return to zero along with the copies, or the cache would go on
    // counting memory it no longer holds.
    EXPECT_EQ(scaled.bytes(), 0u);
    EXPECT_EQ(Renderer::canvases()->sheets().loadedCount(), 0);

    img->gameObject()->SetActive(true);
    Frame back(Renderer::RenderReferenceFrame());
    EXPECT_EQ(CanvasPixel(back, -140, 0), kRed);
    EXPECT_EQ(CanvasPixel(back, 0, 0), kGreen);
    // Drawing alone brings the sheet back; nobody has to ask for it to be loaded.
    EXPECT_EQ(Renderer::canvases()->sheets().loadedCount(), 1);
}

TEST_F(CanvasRender, ADeviceResetMakesTheTexturesAgain) {
    FramedSheet sheet;
    GameObject* canvas = MakeCanvas();
    auto* panel = MakeRect(canvas, "Panel", {300, 200})->AddComponent<Image>();
    panel->SetSprite(sheet.sprite());
    panel->SetType(Image::Type::Sliced);
    Frame before(Renderer::RenderReferenceFrame());
    Renderer::RecreateTextures();
    // The textures are dropped at once, before another frame is drawn; the next draw makes them on
    // demand.
    EXPECT_EQ(Renderer::canvases()->sheets().loadedCount(), 0);
    Frame after(Renderer::RenderReferenceFrame());
    EXPECT_EQ(CanvasPixel(after, -145, 0), kRed);
    EXPECT_EQ(CanvasPixel(after, 0, 0), kGreen);
    EXPECT_EQ(Renderer::canvases()->sheets().loadedCount(), 1);
}

TEST_F(CanvasRender, OwnBlendingIntoTheWindowMatchesSdls) {
    // The window (1080 x 1920 here) is drawn with the painter's own blending where it can; the
    // off-screen reference frame entirely by SDL. Both must show the same picture.
    FramedSheet sheet;
    GameObject* canvas = MakeCanvas();
    // An opaque layer over the whole canvas gives both ways of drawing the same ground to blend
    // onto.
    MakeStretched(canvas, "Back")->AddComponent<Image>()->SetColor(Color::FromBytes(0x2B, 0x2D, 0x3B));
    for (int i = 0; i < 4; ++i) {
        auto* img = MakeRect(canvas, "Frame", {30, 30}, {-300.f + i * 60, 500})->AddComponent<Image>();
        img->SetSprite(sheet.sprite());
        // The four go from untouched (1, 1, 1, 1) to (1, 0.1, 1, 0.25). Drawn at the sprite's own
        // 30 x 30, they test modulation without any stretching.
        img->SetColor({1, 1 - i * 0.3f, 1, 1 - i * 0.25f});  // colour and alpha modulation
    }
    GameObject* dim = MakeStretched(canvas, "Dim");
    dim->AddComponent<Image>()->SetColor(Color::FromBytes(0x26, 0x2B, 0x4D, 0xCC));
    GameObject* group = MakeRect(canvas, "Group", {800, 600}, {0, -200});
    // The alpha applies to the group's image and to the label inside it, so both are blended and
    // not simply copied.
    group->AddComponent<CanvasGroup>()->SetAlpha(0.6f);
    group->AddComponent<Mask>();
    group->AddComponent<Image>()->SetColor(Color::FromBytes(0xFF, 0xF4, 0xDC));
    // The label's box is 1000 wide inside a mask of 800, so it reaches past the clip on both
    // sides.
    auto* text = MakeRect(group, "Label", {1000, 200})->AddComponent<Text>();
    text->SetFont("Title");
    text->SetFontSize(72);
    text->SetColor(Color::FromBytes(0x4A, 0x35, 0x2C));
    text->SetText("정산 <color=#D33A3E>완료</color> 12,345");
    text->SetAlignment(TextAnchor::MiddleCenter);

    Renderer::DrawFrame();
    // One for Back, four for the frames, one each for Dim, the group's image and the label. A
    // lower count would mean that SDL drew some of them, and the comparison below would prove
    // less.
    EXPECT_EQ(Renderer::lastDirectDraws(), 8);  // every graphic of this scene
    Frame window(Renderer::ReadWindowPixels());
    Frame reference(Renderer::RenderReferenceFrame());
    // The counter describes the latest draw only, so it is read after each one.
    EXPECT_EQ(Renderer::lastDirectDraws(), 0);  // off screen: all SDL
    ASSERT_TRUE(window.s && reference.s);
    ASSERT_EQ(window->w, reference->w);
    int differing = 0;
    for (int y = 0; y < window->h; ++y) {
        for (int x = 0; x < window->w; ++x) {
            // A pixel counts as differing when it is off by more than 3, which allows for rounding
            // in the two ways of blending.
            differing += !Near(PixelAt(window, x, y), PixelAt(reference, x, y), 3);
        }
    }
    // At 1080 x 1920 the limit is 2073 pixels, a tenth of a percent of the picture.
    EXPECT_LT(differing, window->w * window->h / 1000) << differing << " pixels differ";
}

TEST_F(CanvasRender, NineSliceHasNoSeamsAtFractionalScales) {
    FramedSheet sheet;
    OpenWindow(800, 600);  // the canvas at 0.3125: slice edges fall between pixels
    GameObject* canvas = MakeCanvas();
    MakeStretched(canvas, "Back")->AddComponent<Image>()->SetColor({0, 0, 1, 1});
    // At 0.3125 the width becomes 282.1875 pixels and a 10-pixel border 3.125, so the slices
    // cannot all start on whole pixels. The odd position shifts them further.
    auto* panel = MakeRect(canvas, "Panel", {903, 707}, {1.3f, 2.7f})->AddComponent<Image>();
    panel->SetSprite(sheet.sprite());
    panel->SetType(Image::Type::Sliced);
    for (int frame = 0; frame < 3; ++frame) {  // SDL's stretch first, then the pre-scaled copies
        Renderer::DrawFrame();
        // Read back after every draw, because the way the slices are drawn changes between these
        // frames and each has to be free of gaps.
        Frame window(Renderer::ReadWindowPixels());
        Letterbox box = Renderer::windowLetterbox();
        // Along both axes through the panel no pixel shows the blue behind it.
        for (float c = -440; c <= 440; c += 0.5f) {
            Vector2 h = box.CanvasToOutput({c + 1.3f, 2.7f});
            Vector2 v = box.CanvasToOutput({1.3f, c * 0.78f + 2.7f});
            EXPECT_NE(PixelAt(window, static_cast<int>(h.x), static_cast<int>(h.y)), (Rgba{0, 0, 255, 255}))
                << c;
            EXPECT_NE(PixelAt(window, static_cast<int>(v.x), static_cast<int>(v.y)), (Rgba{0, 0, 255, 255}))
                << c;
        }
    }
}

TEST_F(CanvasRender, TintAlphaAndCanvasGroupsMultiply) {
    GameObject* canvas = MakeCanvas();
    GameObject* group = MakeStretched(canvas, "Group");
    auto* cg = group->AddComponent<CanvasGroup>();
    auto* img = MakeRect(group, "Img", {200, 200})->AddComponent<Image>();
    img->SetColor({1, 1, 1, 1});
    img->SetTint({1, 0, 0, 1});
    // White times the red tint is red; at half alpha over black that gives about 128 in the red
    // channel and nothing in green.
    cg->SetAlpha(0.5f);

    Frame frame(Renderer::RenderReferenceFrame());
    Rgba c = CanvasPixel(frame, 0, 0);
    EXPECT_NEAR(c.r, 128, 2);
    EXPECT_EQ(c.g, 0);

    cg->SetAlpha(0);
    Frame hidden(Renderer::RenderReferenceFrame());
    EXPECT_EQ(CanvasPixel(hidden, 0, 0), kBlack);
    // At zero alpha the graphic is skipped altogether, not drawn invisibly.
    EXPECT_EQ(Renderer::lastDrawnGraphics(), 0);
}

TEST_F(CanvasRender, RotationAndScaleMoveThePixels) {
    GameObject* canvas = MakeCanvas();
    GameObject* go = MakeRect(canvas, "Stick", {400, 40});
    go->AddComponent<Image>()->SetColor({0, 1, 0, 1});
    // The 400 x 40 stick now stands upright, covering x -20..20 and y -200..200.
    go->transform()->SetLocalEulerAngles({0, 0, 90});

    Frame upright(Renderer::RenderReferenceFrame());
    EXPECT_EQ(CanvasPixel(upright, 0, 180), kGreen);
    EXPECT_EQ(CanvasPixel(upright, 180, 0), kBlack);

    go->transform()->SetLocalEulerAngles({0, 0, 45});
    Frame diagonal(Renderer::RenderReferenceFrame());
    // Positive angles turn counter-clockwise, so the stick runs from lower left to upper right.
    // (100, 100) is about 141 from the centre, within its half length of 200; (100, -100) is as
    // far away but square to it.
    EXPECT_EQ(CanvasPixel(diagonal, 100, 100), kGreen);
    EXPECT_EQ(CanvasPixel(diagonal, 100, -100), kBlack);

    go->transform()->SetLocalEulerAngles({0, 0, 0});
    // With the rotation back at zero, the scale makes it 200 x 80. The point (90, 30) is inside
    // only because the height doubled, and 110 is outside because the width halved.
    go->transform()->SetLocalScale({0.5f, 2, 1});
    Frame scaled(Renderer::RenderReferenceFrame());
    EXPECT_EQ(CanvasPixel(scaled, 90, 30), kGreen);
    EXPECT_EQ(CanvasPixel(scaled, 110, 0), kBlack);
}

TEST_F(CanvasRender, HigherSortingOrderDrawsOnTopWhateverTheHierarchy) {
    // The canvas with the higher order is created first, so drawing in hierarchy order would leave
    // it underneath and the centre green.
    GameObject* top = MakeCanvas("Top", 10);
    GameObject* bottom = MakeCanvas("Bottom", 0);
    MakeRect(top, "A", {200, 200})->AddComponent<Image>()->SetColor({1, 0, 0, 1});
    MakeRect(bottom, "B", {400, 400})->AddComponent<Image>()->SetColor({0, 1, 0, 1});

    Frame frame(Renderer::RenderReferenceFrame());
    EXPECT_EQ(CanvasPixel(frame, 0, 0), kRed);
    // 150 is beyond the red square's half size of 100 but within the green one's 200.
    EXPECT_EQ(CanvasPixel(frame, 150, 150), kGreen);
}

TEST_F(CanvasRender, MaskClipsChildrenToItsRectangle) {
    GameObject* canvas = MakeCanvas();
    GameObject* viewport = MakeRect(canvas, "Viewport", {200, 200});
    viewport->AddComponent<Image>()->SetColor({0, 0, 1, 1});
    // The graphic is hidden, but its rectangle still clips what lies below it in the hierarchy.
    viewport->AddComponent<Mask>()->SetShowMaskGraphic(false);
    // The content spans x -300..300 and y -50..50, and the clip cuts it to x -100..100. At (0, 80)
    // there is no content, so a visible mask graphic would show blue there.
    MakeRect(viewport, "Content", {600, 100})->AddComponent<Image>()->SetColor({1, 0, 0, 1});
    // This is a sibling of the viewport drawn after it, at x 225..275. It would vanish if the clip
    // were left switched on.
    auto* after = MakeRect(canvas, "After", {50, 50}, {250, 0})->AddComponent<Image>();
    after->SetColor({0, 1, 0, 1});

    Frame frame(Renderer::RenderReferenceFrame());
    EXPECT_EQ(CanvasPixel(frame, 95, 0), kRed);
    EXPECT_EQ(CanvasPixel(frame, 110, 0), kBlack);  // content clipped
    EXPECT_EQ(CanvasPixel(frame, 0, 80), kBlack);   // mask graphic hidden
    EXPECT_EQ(CanvasPixel(frame, 250, 0), kGreen);  // clip ends with the mask's subtree
}

TEST_F(CanvasRender, ImageOutlineDrawsAroundTheGraphic) {
    GameObject* canvas = MakeCanvas();
    GameObject* go = MakeRect(canvas, "Box", {100, 100});
    go->AddComponent<Image>()->SetColor({1, 1, 1, 1});
    auto* outline = go->AddComponent<Outline>();
    outline->SetEffectColor({1, 0, 0, 1});
    // The box ends at 50, so the outline reaches 56: samples at 53 fall on it and one at 60 misses
    // it. The white centre shows that it lies behind the graphic.
    outline->SetEffectDistance({6, -6});

    Frame frame(Renderer::RenderReferenceFrame());
    EXPECT_EQ(CanvasPixel(frame, 0, 0), kWhite);
    EXPECT_EQ(CanvasPixel(frame, 53, 0), kRed);
    EXPECT_EQ(CanvasPixel(frame, 0, -53), kRed);
    EXPECT_EQ(CanvasPixel(frame, 60, 0), kBlack);
}

TEST_F(CanvasRender, RadialFillCoversTheSweptPart) {
    GameObject* canvas = MakeCanvas();
    auto* img = MakeRect(canvas, "Dial", {200, 200})->AddComponent<Image>();
    img->SetColor({1, 0, 0, 1});
    img->SetType(Image::Type::Filled);
    img->SetFillMethod(Image::FillMethod::Radial360);
    img->SetFillOrigin(2);  // top
    img->SetFillClockwise(true);
    // A quarter of the full circle is a sweep of 90 degrees.
    img->SetFillAmount(0.25f);

    // A quarter clockwise from the top is the upper-right quadrant.
    Frame frame(Renderer::RenderReferenceFrame());
    // The four samples sit in the middle of the quadrants, well away from the edges of the sweep.
    EXPECT_EQ(CanvasPixel(frame, 50, 50), kRed);
    EXPECT_EQ(CanvasPixel(frame, -50, 50), kBlack);
    EXPECT_EQ(CanvasPixel(frame, 50, -50), kBlack);
    EXPECT_EQ(CanvasPixel(frame, -50, -50), kBlack);
}

TEST_F(CanvasRender, CameraBackgroundFillsTheColumnOnly) {
    GameObject* cam = GameObject::Create("Main Camera");
    // There is no canvas in this scene, so the blue can only come from the camera.
    cam->AddComponent<Camera>()->SetBackgroundColor({0, 0, 1, 1});
    OpenWindow(800, 600);
    Renderer::DrawFrame();
    Frame frame(Renderer::ReadWindowPixels());
    ASSERT_TRUE(frame.s);
    EXPECT_EQ(PixelAt(frame, 400, 300), (Rgba{0, 0, 255, 255}));
    // In an 800 x 600 window the 9:16 column starts at x 231.25, so x 10 lies in the side bar,
    // which the camera's colour must not reach.
    EXPECT_EQ(PixelAt(frame, 10, 300), kBlack);
}

TEST_F(CanvasRender, FourByThreeWindowShowsACentredColumnWithBlackBars) {
    OpenWindow(800, 600);
    GameObject* canvas = MakeCanvas();
    MakeStretched(canvas, "Full")->AddComponent<Image>()->SetColor({1, 1, 1, 1});
    // Content spilling past the canvas must not paint over the bars either.
    MakeRect(canvas, "Wide", {3000, 100})->AddComponent<Image>()->SetColor({1, 0, 0, 1});
    Renderer::DrawFrame();
    Frame frame(Renderer::ReadWindowPixels());
    ASSERT_TRUE(frame.s);
    // 600 high → the column is 337.5 wide, from x 231.25 to 568.75.
    EXPECT_EQ(PixelAt(frame, 10, 100), kBlack);
    // 228 and 235 lie on either side of the column's left edge, as 565 and 572 do on the right,
    // each a few pixels off so that a blended edge pixel is not hit.
    EXPECT_EQ(PixelAt(frame, 228, 100), kBlack);
    EXPECT_EQ(PixelAt(frame, 235, 100), kWhite);
    EXPECT_EQ(PixelAt(frame, 400, 100), kWhite);
    EXPECT_EQ(PixelAt(frame, 565, 100), kWhite);
    EXPECT_EQ(PixelAt(frame, 572, 100), kBlack);
    EXPECT_EQ(PixelAt(frame, 790, 100), kBlack);
    // This row passes through the wide red strip. At 0.3125 its 3000 pixels become 937.5, more
    // than the whole window, so without clipping x 10 would be red.
    EXPECT_EQ(PixelAt(frame, 10, 300), kBlack);
    EXPECT_EQ(PixelAt(frame, 400, 300), kRed);
}

}  // namespace
