#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace cook {

// 16-bit PCM WAV, the one format the cookers write and the game loads.
struct WavFile {
    int rate = 0;
    int channels = 0;
    std::vector<int16_t> samples;  // interleaved when channels > 1

    double Seconds() const {
        return channels > 0 && rate > 0 ? double(samples.size()) / channels / rate : 0.0;
    }

    // Writes mono samples (clamped to -1..1) through a temporary file renamed at the end.
    static void WriteMono(const std::filesystem::path& file, const std::vector<float>& samples, int rate);
    // Reads a 16-bit PCM file; throws CookError for anything else or a damaged file.
    static WavFile Read(const std::filesystem::path& file);
};

}  // namespace cook
