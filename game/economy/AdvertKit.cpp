/*
 * Creates the two kinds of advert, holds the test mode's script and turns PNG bytes into sprites.
 * CardSprite checks the PNG header, names the image by its hash and length, and writes the bytes
 * to disk before it builds a sheet with one sprite covering the whole image. The sheets and the
 * test state are function-local statics, so they come into being at first use and are shared by
 * all callers.
 */
#include "game/economy/AdvertKit.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <system_error>

#include "engine/files/AtomicFile.h"
#include "engine/files/Paths.h"
#include "engine/resource/Sprite.h"
#include "engine/routine/Waits.h"
#include "engine/text/NetFormat.h"
#include "game/economy/AdvertAd.h"
#include "game/state/Managers.h"

namespace {

AdvertKit::TestMode& TestState() {
    static AdvertKit::TestMode mode;
    return mode;
}

/// Card sheets by image file; a sprite lives as long as its sheet, so they stay for the run.
std::map<std::string, std::unique_ptr<engine::SpriteSheet>>& Sheets() {
    static std::map<std::string, std::unique_ptr<engine::SpriteSheet>> sheets;
    return sheets;
}

// Takes `done` by value so that the callback lives in the coroutine's frame across the wait; an
// empty one is skipped.
engine::Routine CallNextFrame(std::function<void()> done) {
    co_await engine::NextFrame{};
    if (done) {
        done();
    }
}

// 64-bit FNV-1a, wrapping on overflow. The bytes are read as unsigned because a signed one above
// 0x7F would be sign-extended and change the hash.
uint64_t Fnv1a(const std::string& bytes) {
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        hash = (hash ^ c) * 1099511628211ull;
    }
    return hash;
}

// The caller makes sure that `at + 3` lies inside the string; CardSprite's 24-byte minimum covers
// its reads at 16 and 20. The bytes 00 00 02 80 give 2 * 256 + 128 = 640.
uint32_t BigEndian32(const std::string& bytes, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) << 24 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

}  // namespace

void AdvertKit::Initialize(std::function<void()> done) {
    Managers::PlayRoutine(CallNextFrame(std::move(done)));
}

std::shared_ptr<AdvertAd> AdvertKit::CreateInterstitial(std::string unitId) {
    return std::make_shared<AdvertAd>(AdvertAd::Format::Interstitial, std::move(unitId));
}

std::shared_ptr<AdvertAd> AdvertKit::CreateRewarded(std::string unitId) {
    return std::make_shared<AdvertAd>(AdvertAd::Format::Rewarded, std::move(unitId));
}

AdvertKit::TestMode& AdvertKit::Test() {
    return TestState();
}

const engine::Sprite* AdvertKit::CardSprite(const std::string& png, std::string& error) {
    // A PNG starts with its 8-byte signature and the IHDR chunk, whose first fields are the size.
    if (png.size() < 24 || png.compare(1, 3, "PNG") != 0 || png.compare(12, 4, "IHDR") != 0) {
        error = "the card image is not a PNG";
        return nullptr;
    }
    const uint32_t width = BigEndian32(png, 16);
    const uint32_t height = BigEndian32(png, 20);
    if (width == 0 || height == 0 || width > 4096 || height > 4096) {
        error = engine::Format("the card image's size {0}x{1} is not usable", static_cast<int>(width),
                               static_cast<int>(height));
        return nullptr;
    }
    char name[40];
    // At its longest this is 16 hex digits, a dash, 20 decimal digits and the terminator: 38
    // characters, within the 40.
    std::snprintf(name, sizeof name, "%016llx-%zu", static_cast<unsigned long long>(Fnv1a(png)), png.size());
    const std::filesystem::path folder = engine::Paths::DataDir() / "adverts";
    const std::filesystem::path file = folder / (std::string(name) + ".png");
    auto& sheets = Sheets();
    if (auto found = sheets.find(file.string()); found != sheets.end()) {
        return &found->second->sprites.front();
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = "the card image cannot be stored in " + folder.string() + ": " + ec.message();
        return nullptr;
    }
    // Written atomically, so a full disk never leaves half an image behind.
    std::string why;
    if (!engine::WriteFileAtomically(file, png, &why)) {
        error = "the card image cannot be stored as " + file.string() + ": " + why;
        return nullptr;
    }
    auto sheet = std::make_unique<engine::SpriteSheet>();
    sheet->path = std::string("Adverts/") + name;
    sheet->imageFile = file.string();
    sheet->width = static_cast<int>(width);
    sheet->height = static_cast<int>(height);
    engine::Sprite sprite;
    sprite.sheet = sheet.get();
    sprite.name = "Card";
    sprite.rect = engine::Rect{0, 0, static_cast<float>(width), static_cast<float>(height)};
    sheet->sprites.push_back(sprite);
    // Still good after the move below: moving the unique_ptr leaves the sheet where it is.
    // `sprite.sheet` relies on the same.
    const engine::Sprite* result = &sheet->sprites.front();
    sheets.emplace(file.string(), std::move(sheet));
    return result;
}

// The sheets stay, so sprites handed out earlier remain valid.
void AdvertKit::Reset() {
    TestState() = TestMode{};
}
