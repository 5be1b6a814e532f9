/*
 * Runs the whole sheet cook, from a JSON source with SVGs to a QOI image plus a JSON slice list,
 * and checks both outputs against each other. The first two tests cook the same fixture into their
 * own temporary folder: one looks at the slice data, the other at the packed pixels those slices
 * point to. The last test feeds in faulty sources and expects a CookError with a fitting message,
 * while output files from an earlier cook stay as they were.
 */
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/tools/assets/TempDir.h"
#include "tools/cook/CookError.h"
#include "tools/cook/SheetCooker.h"

namespace {

const std::filesystem::path kFixtures = BUNGEO_TEST_FIXTURES;

struct Cooked {
    nlohmann::json slices;
    cook::Surface image;
};

// Cooks the fixture into dir and reads both results back. A slice list that does not parse throws
// here, but an image that does not load only leaves image null, so a test that reads pixels has to
// check it first.
Cooked CookFixture(const TempDir& dir) {
    cook::CookSheet(kFixtures / "Fixture.sheet.json", dir.Path() / "Fixture.qoi", dir.Path() / "Fixture.json",
                    cook::SvgRasteriser(BUNGEO_RSVG_CONVERT));
    std::ifstream in(dir.Path() / "Fixture.json");
    Cooked cooked{nlohmann::json::parse(in), nullptr};
    cook::Surface loaded(IMG_Load((dir.Path() / "Fixture.qoi").c_str()));
    if (loaded) {
        // Pixel reads four bytes in R, G, B, A order, so the loaded surface is brought to that
        // layout whatever format the loader chose.
        cooked.image.reset(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    }
    return cooked;
}

// Needs a surface with 4 bytes per pixel in RGBA order and does no bounds check: the caller has to
// keep x and y inside the image.
SDL_Color Pixel(SDL_Surface* s, int x, int y) {
    const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

// SDL_Color is a plain C struct without operator==, so the channels are compared one by one.
bool Same(SDL_Color a, SDL_Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// The temporary stream is destroyed at the end of its statement, which flushes and closes the file
// before the cooker opens it.
void WriteFile(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

}  // namespace

TEST(SheetCooker, KeepsSourceOrderSizesPivotsAndBorders) {
    TempDir dir;
    const Cooked cooked = CookFixture(dir);
    EXPECT_EQ(cooked.slices["image"], "Fixture.qoi");
    const auto& sprites = cooked.slices["sprites"];
    // Stops the test here on a wrong count, since the loop below indexes four entries.
    ASSERT_EQ(sprites.size(), 4u);

    struct Expected {
        const char* name;
        int w, h;
        std::vector<float> pivot;
        std::vector<int> border;
    };
    // The order of the rows matters: entry i of the slice list is compared with row i. The pivots
    // 0.5, 0.25 and 1.0 are exact in binary, so they can be compared without a tolerance.
    const Expected expected[] = {
        {"Red", 10, 20, {0.5f, 0.5f}, {0, 0, 0, 0}},
        {"Green", 30, 8, {0.25f, 1.0f}, {0, 0, 0, 0}},
        {"Blue", 16, 16, {0.5f, 0.5f}, {2, 3, 4, 5}},
        {"Wide", 48, 6, {0.5f, 0.5f}, {0, 0, 0, 0}},
    };
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(sprites[i]["name"], expected[i].name);
        EXPECT_EQ(sprites[i]["w"], expected[i].w);
        EXPECT_EQ(sprites[i]["h"], expected[i].h);
        EXPECT_EQ(sprites[i]["pivot"].get<std::vector<float>>(), expected[i].pivot);
        EXPECT_EQ(sprites[i]["border"].get<std::vector<int>>(), expected[i].border);
    }
}

TEST(SheetCooker, PacksWithoutOverlapAndExtrudesEdges) {
    TempDir dir;
    const Cooked cooked = CookFixture(dir);
    ASSERT_TRUE(cooked.image);
    SDL_Surface* image = cooked.image.get();
    EXPECT_EQ(cooked.slices["width"], image->w);
    EXPECT_EQ(cooked.slices["height"], image->h);

    const int pad = cook::kSheetPadding;
    const auto& sprites = cooked.slices["sprites"];
    for (size_t i = 0; i < sprites.size(); ++i) {
        const int x = sprites[i]["x"], y = sprites[i]["y"], w = sprites[i]["w"], h = sprites[i]["h"];
        SCOPED_TRACE(sprites[i]["name"].get<std::string>());
        // These four are ASSERTs because the pixel loop below reads the padded area; going on with
        // a slice outside the image would read out of bounds.
        ASSERT_GE(x - pad, 0);
        ASSERT_GE(y - pad, 0);
        ASSERT_LE(x + w + pad, image->w);
        ASSERT_LE(y + h + pad, image->h);
        for (size_t j = i + 1; j < sprites.size(); ++j) {
            const int ox = sprites[j]["x"], oy = sprites[j]["y"], ow = sprites[j]["w"], oh = sprites[j]["h"];
            // Both rectangles are grown by the padding, so two sprites need twice the padding
            // between them. With a padding of 2, a sprite at x 2 and 10 wide ends its border at
            // 14, and a neighbour on its right must start at 16 or later.
            const bool apart = x + w + pad <= ox - pad || ox + ow + pad <= x - pad ||
                               y + h + pad <= oy - pad || oy + oh + pad <= y - pad;
            EXPECT_TRUE(apart) << "overlaps " << sprites[j]["name"];
        }
        // Every padding pixel repeats the nearest edge pixel of its sprite.
        for (int py = y - pad; py < y + h + pad; ++py) {
            for (int px = x - pad; px < x + w + pad; ++px) {
                // Clamping finds the nearest pixel inside the sprite. For x 10, w 4 and a padding
                // of 2, px runs from 8 to 15; 8 and 9 map to 10, and 14 and 15 map to 13. Pixels
                // inside map to themselves.
                const int sx = std::clamp(px, x, x + w - 1);
                const int sy = std::clamp(py, y, y + h - 1);
                ASSERT_TRUE(Same(Pixel(image, px, py), Pixel(image, sx, sy))) << "at " << px << "," << py;
            }
        }
    }

    // The pictures land where the slice list says: Red is solid red, Blue has its white corner.
    const SDL_Color red = Pixel(image, sprites[0]["x"].get<int>() + 5, sprites[0]["y"].get<int>() + 10);
    // Red is 10 by 20, so the offset 5, 10 is its middle. The fixed indices 0 and 2 rely on the
    // slices keeping the source order.
    EXPECT_TRUE(Same(red, {255, 0, 0, 255}));
    const SDL_Color corner = Pixel(image, sprites[2]["x"].get<int>() + 1, sprites[2]["y"].get<int>() + 1);
    const SDL_Color blue = Pixel(image, sprites[2]["x"].get<int>() + 10, sprites[2]["y"].get<int>() + 10);
    // Two points of one sprite also show its orientation: turned by half a turn, Blue would no
    // longer have white near its top left.
    EXPECT_TRUE(Same(corner, {255, 255, 255, 255}));
    EXPECT_TRUE(Same(blue, {0, 0, 255, 255}));
}

TEST(SheetCooker, RejectsBadSourcesAndKeepsThePreviousResult) {
    const std::string svg10 =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10"/></svg>)";
    struct Case {
        const char* what;
        std::string sheet;
        const char* message;
    };
    // The message is a fragment that must occur in the error text, so rewording an error in the
    // cooker may need a change here.
    const Case cases[] = {
        {"malformed JSON", R"({"sprites": [)", "malformed JSON"},
        {"no sprites", R"({"sprites": []})", "at least one sprite"},
        {"missing SVG", R"({"sprites": [{"name": "A", "svg": "Nope.svg"}]})", "SVG not found"},
        {"duplicate name", R"({"sprites": [{"name": "A", "svg": "A.svg"}, {"name": "A", "svg": "A.svg"}]})",
         "duplicate sprite name"},
        {"colon in name", R"({"sprites": [{"name": "A:1", "svg": "A.svg"}]})", "no ':'"},
        {"pivot out of range", R"({"sprites": [{"name": "A", "svg": "A.svg", "pivot": [0.5, 1.5]}]})",
         "0..1"},
        {"negative border", R"({"sprites": [{"name": "A", "svg": "A.svg", "border": [1, -1, 0, 0]}]})",
         ">= 0"},
        {"border wider than sprite",
         R"({"sprites": [{"name": "A", "svg": "A.svg", "border": [6, 0, 6, 0]}]})", "border exceeds"},
        {"absolute SVG path", R"({"sprites": [{"name": "A", "svg": "/etc/passwd"}]})", "relative"},
        {"broken SVG", R"({"sprites": [{"name": "A", "svg": "Broken.svg"}]})", "failed to rasterise"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder per case, so that no output of one case can pass for the untouched output
        // of the next.
        TempDir dir;
        WriteFile(dir.Path() / "A.svg", svg10);
        // Written for each case, though just the last one refers to it.
        WriteFile(dir.Path() / "Broken.svg", "<svg this is not");
        WriteFile(dir.Path() / "Bad.sheet.json", c.sheet);
        WriteFile(dir.Path() / "out" / "Bad.qoi", "previous image");
        WriteFile(dir.Path() / "out" / "Bad.json", "previous json");
        // EXPECT_THROW would not give access to the message, hence the try block. The failure
        // below does not end the case, so the old outputs are still compared when nothing was
        // thrown.
        try {
            cook::CookSheet(dir.Path() / "Bad.sheet.json", dir.Path() / "out" / "Bad.qoi",
                            dir.Path() / "out" / "Bad.json", cook::SvgRasteriser(BUNGEO_RSVG_CONVERT));
            ADD_FAILURE() << "no error";
        } catch (const cook::CookError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            // The error must also name the source sheet, so that a failed cook of many sheets can
            // be traced.
            EXPECT_NE(std::string(e.what()).find("Bad.sheet.json"), std::string::npos) << e.what();
        }
        std::ifstream image(dir.Path() / "out" / "Bad.qoi");
        std::ifstream json(dir.Path() / "out" / "Bad.json");
        // A deleted output fails too: a file that cannot be opened reads as an empty string.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(image), {}), "previous image");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(json), {}), "previous json");
    }
}
