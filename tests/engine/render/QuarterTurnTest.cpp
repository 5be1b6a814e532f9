#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/resource/Sprite.h"
#include "engine/ui/Image.h"
#include "tests/engine/render/RenderFixture.h"

using namespace engine;
using namespace engine::test;

namespace {

namespace fs = std::filesystem;

/// A 20 x 20 sheet in four colours: red top-left, green top-right, blue bottom-left, white
/// bottom-right, so every turn and mirror of it reads differently.
struct QuadrantSheet {
    SpriteSheet sheet;
    QuadrantSheet() {
        fs::path file =
            fs::temp_directory_path() / ("bungeo-render-quadrants-" + std::to_string(::getpid()) + ".png");
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 20, 20, 32, SDL_PIXELFORMAT_ARGB8888);
        const SDL_Rect parts[4] = {{0, 0, 10, 10}, {10, 0, 10, 10}, {0, 10, 10, 10}, {10, 10, 10, 10}};
        const Uint32 colours[4] = {
            SDL_MapRGBA(s->format, 255, 0, 0, 255), SDL_MapRGBA(s->format, 0, 255, 0, 255),
            SDL_MapRGBA(s->format, 0, 0, 255, 255), SDL_MapRGBA(s->format, 255, 255, 255, 255)};
        for (int i = 0; i < 4; ++i) {
            SDL_FillRect(s, &parts[i], colours[i]);
        }
        IMG_SavePNG(s, file.string().c_str());
        SDL_FreeSurface(s);
        sheet.path = "Sprites/Test/Quadrants";
        sheet.imageFile = file.string();
        sheet.width = sheet.height = 20;
        Sprite sprite;
        sprite.sheet = &sheet;
        sprite.name = "Quadrants";
        sprite.rect = {0, 0, 20, 20};
        sheet.sprites.push_back(sprite);
    }
    ~QuadrantSheet() { fs::remove(sheet.imageFile); }
    const Sprite* sprite() const { return &sheet.sprites[0]; }
};

const Rgba kRed{255, 0, 0, 255};
const Rgba kGreen{0, 255, 0, 255};
const Rgba kBlue{0, 0, 255, 255};
const Rgba kWhite{255, 255, 255, 255};

}  // namespace

using QuarterTurnRender = RenderTest;

// A quarter turn keeps the picture's rectangle on the pixel grid, where SDL's software renderer
// would take the turned quad for a plain (mirrored) copy; the picture must still turn.
TEST_F(QuarterTurnRender, ImagesTurnedByQuarterTurnsShowTheirCornersWhereTheTurnTakesThem) {
    QuadrantSheet sheet;
    GameObject* canvas = MakeCanvas();
    auto* image = MakeRect(canvas, "Picture", {200, 100})->AddComponent<Image>();
    image->SetSprite(sheet.sprite());
    struct Case {
        float degrees;
        Rgba upperLeft, upperRight, lowerLeft, lowerRight;
    };
    const Case cases[] = {
        {0, kRed, kGreen, kBlue, kWhite},
        {-90, kBlue, kRed, kWhite, kGreen},  // clockwise: the top goes right
        {90, kGreen, kWhite, kRed, kBlue},   // counter-clockwise: the top goes left
        {180, kWhite, kBlue, kGreen, kRed},
        {270, kBlue, kRed, kWhite, kGreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        image->transform()->SetLocalEulerAngles({0, 0, c.degrees});
        Frame frame(Renderer::RenderReferenceFrame());
        ASSERT_TRUE(frame.s);
        // Turned or not, the picture lies within 50 pixels of the centre; sample its quadrants.
        EXPECT_TRUE(Near(CanvasPixel(frame, -25, 25), c.upperLeft)) << CanvasPixel(frame, -25, 25);
        EXPECT_TRUE(Near(CanvasPixel(frame, 25, 25), c.upperRight)) << CanvasPixel(frame, 25, 25);
        EXPECT_TRUE(Near(CanvasPixel(frame, -25, -25), c.lowerLeft)) << CanvasPixel(frame, -25, -25);
        EXPECT_TRUE(Near(CanvasPixel(frame, 25, -25), c.lowerRight)) << CanvasPixel(frame, 25, -25);
    }
    // A mirrored parent mirrors the turned picture too.
    canvas->transform()->GetChild(0)->SetLocalEulerAngles({0, 0, -90});
    auto* parent = MakeRect(canvas, "Mirror", {400, 400});
    parent->transform()->SetLocalScale({-1, 1, 1});
    image->transform()->SetParent(parent->transform(), false);
    Frame mirrored(Renderer::RenderReferenceFrame());
    EXPECT_TRUE(Near(CanvasPixel(mirrored, -25, 25), kRed));
    EXPECT_TRUE(Near(CanvasPixel(mirrored, 25, 25), kBlue));
    EXPECT_TRUE(Near(CanvasPixel(mirrored, -25, -25), kGreen));
    EXPECT_TRUE(Near(CanvasPixel(mirrored, 25, -25), kWhite));
}
