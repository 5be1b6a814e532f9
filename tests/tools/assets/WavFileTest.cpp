/*
 * Writes WAV files, reads them back and checks sample values, header fields and file size. Damaged
 * copies of a good file, and a missing one, must each give a CookError.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "tests/tools/assets/TempDir.h"
#include "tools/cook/CookError.h"
#include "tools/cook/WavFile.h"

TEST(WavFile, RoundTripsClampedMonoSamples) {
    TempDir dir;
    // The folder "sub" does not exist yet, so WriteMono has to create it.
    const auto file = dir.Path() / "sub" / "a.wav";
    cook::WavFile::WriteMono(file, {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 3.0f, -3.0f}, 44100);
    const auto wav = cook::WavFile::Read(file);
    EXPECT_EQ(wav.rate, 44100);
    EXPECT_EQ(wav.channels, 1);
    // Full scale is 32767 on both sides, so -1 gives -32767, not -32768. Half scale, 16383.5,
    // rounds away from zero, and 3 is clamped to 1.
    const std::vector<int16_t> expected{0, 16384, -16384, 32767, -32767, 32767, -32767};
    EXPECT_EQ(wav.samples, expected);
    EXPECT_NEAR(wav.Seconds(), 7.0 / 44100, 1e-12);
    // A 44-byte header and seven samples of two bytes.
    EXPECT_EQ(std::filesystem::file_size(file), 44u + 14u);
}

TEST(WavFile, RejectsDamagedFiles) {
    TempDir dir;
    const auto good = dir.Path() / "good.wav";
    cook::WavFile::WriteMono(good, std::vector<float>(100, 0.25f), 22050);
    std::ifstream in(good, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});

    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"not RIFF", "JUNK" + bytes.substr(4)},
        {"truncated data", bytes.substr(0, 60)},
        {"8-bit", bytes.substr(0, 34) + std::string("\x08\x00", 2) + bytes.substr(36)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = dir.Path() / "bad.wav";
        std::ofstream(file, std::ios::binary) << c.bytes;
        EXPECT_THROW(cook::WavFile::Read(file), cook::CookError);
    }
    EXPECT_THROW(cook::WavFile::Read(dir.Path() / "missing.wav"), cook::CookError);
}
