// Checks the assets the build cooked into the asset folder: every sheet the game loads, with at
// least the entries its views index, and every sound it plays.
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tools/cook/SvgRasteriser.h"
#include "tools/cook/WavFile.h"

namespace {

// The name is both an environment variable and a macro: a variable that is set and not empty wins,
// otherwise the path compiled in is used.
std::filesystem::path AssetDir() {
    const char* env = std::getenv("BUNGEO_ASSET_DIR");
    return env && *env ? env : BUNGEO_ASSET_DIR;
}

// Records a failure and returns a null value when the file is missing, so a caller that wants to
// go on has to test is_null first. ADD_FAILURE is used because the ASSERT macros only work in
// functions returning void.
nlohmann::json ReadSlices(const std::string& sheet) {
    std::ifstream in(AssetDir() / (sheet + ".json"));
    if (!in) {
        ADD_FAILURE() << sheet << ".json missing";
        return nullptr;
    }
    return nlohmann::json::parse(in);
}

// Keeps the order of the JSON array, which is what the order test below compares.
std::vector<std::string> Names(const nlohmann::json& slices) {
    std::vector<std::string> names;
    for (const auto& s : slices["sprites"]) {
        names.push_back(s["name"]);
    }
    return names;
}

}  // namespace

TEST(CookedAssets, EverySheetExistsWithItsSprites) {
    const struct {
        const char* path;
        // Compared for equality, so a sprite added to a sheet needs its number raised here too.
        size_t count;
    } sheets[] = {
        {"Sprites/Carpcake/Burns", 7},
        {"Sprites/UI/UI_Pan", 2},
        {"Sprites/Carpcake/Toppings", 2},
        {"Sprites/UI/Icon/UI_Icon_Burn", 6},
        {"Sprites/UI/Icon/UI_Icon_Burn_Outline", 2},
        {"Sprites/UI/Icon/UI_Icon_Goods", 3},
        {"Sprites/UI/UI_Kit", 27},
        {"Sprites/UI/UI_Toggle", 2},
        {"Sprites/UI/UI_Icon", 22},
        {"Sprites/Game/Grill", 16},
        {"Sprites/UI/UI_Skillbox", 2},
        {"Sprites/UI/Icon/UI_Icon_Receipt", 8},  // one per receipt row
        {"Sprites/UI/Icon/UI_Icon_Repair", 16},  // one per title skill
        {"Sprites/UI/Icon/UI_Icon_Cart", 45},    // one per cart skill
    };
    std::vector<std::pair<std::string, size_t>> all;
    for (const auto& sheet : sheets) {
        all.emplace_back(sheet.path, sheet.count);
    }
    // Guest sheets are numbered 0 to 11 and share one layout, which brings the list to 14 + 12 =
    // 26 sheets.
    for (int kind = 0; kind < 12; ++kind) {
        all.emplace_back("Sprites/Guest/Guest_" + std::to_string(kind),
                         5);  // still, blink, happy, breath, shuffle
    }
    for (const auto& [path, count] : all) {
        SCOPED_TRACE(path);
        const auto slices = ReadSlices(path);
        // ReadSlices has already reported the missing file; moving on lets the remaining sheets be
        // checked in the same run.
        if (slices.is_null()) {
            continue;
        }
        // Unlike the missing file above, a wrong count ends the whole test at this sheet.
        ASSERT_EQ(slices["sprites"].size(), count);
        cook::Surface image(IMG_Load((AssetDir() / (path + ".qoi")).c_str()));
        ASSERT_TRUE(image) << IMG_GetError();
        // The description names its image without folders: "Sprites/UI/UI_Pan" must hold
        // "UI_Pan.qoi".
        EXPECT_EQ(slices["image"], std::filesystem::path(path).filename().string() + ".qoi");
        EXPECT_EQ(image->w, slices["width"]);
        EXPECT_EQ(image->h, slices["height"]);
        for (const auto& s : slices["sprites"]) {
            // The far edge may touch the border but not pass it: in an image 128 wide, x = 96 with
            // w = 32 fits and x = 97 does not.
            EXPECT_LE(s["x"].get<int>() + s["w"].get<int>(), image->w) << s["name"];
            EXPECT_LE(s["y"].get<int>() + s["h"].get<int>(), image->h) << s["name"];
        }
    }
}

TEST(CookedAssets, IndexedSheetsKeepTheGamesOrder) {
    using Names_ = std::vector<std::string>;
    EXPECT_EQ(Names(ReadSlices("Sprites/Carpcake/Burns")),
              (Names_{"Dough", "VeryLow", "Low", "Good", "Burnt", "VeryBurnt", "Excellent"}));
    // This sheet has no Dough entry, so its positions sit one lower than in Burns: Good is 3 there
    // and 2 here.
    EXPECT_EQ(Names(ReadSlices("Sprites/UI/Icon/UI_Icon_Burn")),
              (Names_{"VeryLow", "Low", "Good", "Burnt", "VeryBurnt", "Excellent"}));
    EXPECT_EQ(Names(ReadSlices("Sprites/UI/UI_Pan")), (Names_{"Turn", "Idle"}));
    EXPECT_EQ(Names(ReadSlices("Sprites/UI/UI_Toggle")), (Names_{"Off", "On"}));
    EXPECT_EQ(Names(ReadSlices("Sprites/UI/Icon/UI_Icon_Burn_Outline")), (Names_{"Normal", "Excellent"}));
    EXPECT_EQ(Names(ReadSlices("Sprites/UI/Icon/UI_Icon_Goods")), (Names_{"Gold", "Gem", "FireGas"}));
    EXPECT_EQ(Names(ReadSlices("Sprites/UI/UI_Skillbox")), (Names_{"Normal", "Selected"}));
    EXPECT_EQ(Names(ReadSlices("Sprites/UI/Icon/UI_Icon_Receipt")),
              (Names_{"TotalTime", "TotalVisit", "TotalSuccess", "TotalFailure", "TotalBurn", "TotalTimesale",
                      "TotalBonus", "TotalGold"}));
    const auto repair = Names(ReadSlices("Sprites/UI/Icon/UI_Icon_Repair"));
    // Checks names against positions only. An empty list would pass, so the number of entries
    // rests on the sheet test above.
    for (size_t i = 0; i < repair.size(); ++i) {
        EXPECT_EQ(repair[i], "TitleSkill_" + std::to_string(i));
    }
    const auto cart = Names(ReadSlices("Sprites/UI/Icon/UI_Icon_Cart"));
    // Has to be an ASSERT, because the fixed indexes below would read past the end of a shorter
    // list. The first, one inner and the last name then reveal an entry inserted or dropped
    // between them.
    ASSERT_EQ(cart.size(), 45u);
    EXPECT_EQ(cart[0], "SuperFireGas");
    EXPECT_EQ(cart[24], "GodOfDough");
    EXPECT_EQ(cart[44], "ClearanceSale");
}

TEST(CookedAssets, EverySoundExistsCleanAndOfItsLength) {
    const struct {
        const char* path;
        // Both limits are inclusive and allow a range, so a sound can be reworked without touching
        // the table as long as its length stays plausible.
        double minSeconds, maxSeconds;
    } sounds[] = {
        {"BGM/Main", 30.0, 60.0},         {"SFX/NormalButtonDown", 0.03, 0.3},
        {"SFX/ToggleSound", 0.03, 0.3},   {"SFX/BuyPriceSuccess", 0.3, 1.5},
        {"SFX/GetReward", 0.8, 2.5},      {"SFX/InputDough", 0.2, 0.8},
        {"SFX/PanRotate", 0.3, 1.0},      {"SFX/Grilled", 0.4, 1.5},
        {"SFX/PickBurn", 0.05, 0.4},      {"SFX/LightFire", 0.5, 1.5},
        {"SFX/HurryUp", 0.8, 2.5},        {"SFX/VisitGuest", 0.5, 2.0},
        {"SFX/ReceiveSuccess", 0.3, 1.2}, {"SFX/CartLevelUp", 0.8, 2.5},
        {"SFX/Roulette", 0.02, 0.1},  // played twenty times within a second
        {"SFX/RouletteEnd", 0.6, 2.0},    {"SFX/Receipt", 0.3, 1.0},
    };
    for (const auto& sound : sounds) {
        SCOPED_TRACE(sound.path);
        const auto file = AssetDir() / "Sounds" / (std::string(sound.path) + ".wav");
        // Stops before Read is given a path that does not exist; the sounds after it are then not
        // checked in this run.
        ASSERT_TRUE(std::filesystem::exists(file));
        const auto wav = cook::WavFile::Read(file);
        EXPECT_EQ(wav.channels, 1);
        // Music is expected at half the sample rate of the effects, told apart by the folder at
        // the start of the path.
        EXPECT_EQ(wav.rate, std::string(sound.path).starts_with("BGM/") ? 22050 : 44100);
        EXPECT_GE(wav.Seconds(), sound.minSeconds);
        EXPECT_LE(wav.Seconds(), sound.maxSeconds);

        // The peak is the largest distance from zero on either side, and the signed sum gives the
        // mean. In 16-bit units a peak from 9831 to 31128 passes, and the mean must stay within
        // about 163 of zero.
        int peak = 0;
        double sum = 0.0;
        for (int16_t s : wav.samples) {
            peak = std::max(peak, std::abs(int(s)));
            sum += s;
        }
        EXPECT_GT(peak, 32767 * 0.3) << "too quiet";
        EXPECT_LT(peak, 32767 * 0.95) << "clips";
        EXPECT_LT(std::abs(sum / double(wav.samples.size())), 32767 * 0.005) << "DC offset";
    }
}

TEST(CookedAssets, MusicLoopsWithoutASeam) {
    const auto wav = cook::WavFile::Read(AssetDir() / "Sounds/BGM/Main.wav");
    // front() and back() need samples to exist, and the largest step needs neighbours to compare.
    ASSERT_GT(wav.samples.size(), 2u);
    int largestStep = 0;
    for (size_t i = 1; i < wav.samples.size(); ++i) {
        // The 16-bit samples are widened to int before subtracting, so even a jump from -32768 to
        // 32767 gives 65535 without overflow.
        largestStep = std::max(largestStep, std::abs(wav.samples[i] - wav.samples[i - 1]));
    }
    // Crossing from the last sample back to the first is no bigger a jump than the music makes.
    EXPECT_LE(std::abs(wav.samples.front() - wav.samples.back()), largestStep);
}

TEST(CookedAssets, FontsAreTrueType) {
    const std::filesystem::path nanum = "/usr/share/fonts/truetype/nanum";
    for (const char* name : {"Title.ttf", "TitleBold.ttf", "Body.ttf", "BodyBold.ttf"}) {
        SCOPED_TRACE(name);
        const auto file = AssetDir() / "Fonts" / name;
        // Without the font package's folder the whole test is skipped at the first name, since
        // GTEST_SKIP returns from it. Where the folder exists, a missing font is a failure.
        if (!std::filesystem::exists(nanum)) {
            GTEST_SKIP() << "fonts-nanum is not installed here";
        }
        std::ifstream in(file, std::ios::binary);
        ASSERT_TRUE(in);
        char magic[4] = {};
        in.read(magic, 4);
        // TrueType files begin with the version 1.0 as four bytes. The explicit length matters:
        // the literal starts with a zero byte, so without it the expected string would be empty.
        EXPECT_EQ(std::string(magic, 4), std::string("\x00\x01\x00\x00", 4));
    }
}
