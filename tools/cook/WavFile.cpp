/*
 * Converts between sample vectors and RIFF/WAVE files, handling each numeric field byte by byte in
 * little-endian order so that the host's own byte order does not matter. Writing builds the whole
 * image in memory, stores it beside the target and renames it into place. Reading loads the entire
 * file, walks its chunks and returns at the first data chunk, which must come after a format
 * chunk.
 */
#include "tools/cook/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "tools/cook/CookError.h"

namespace cook {

namespace {

void Put16(std::vector<char>& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
}

void Put32(std::vector<char>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    }
}

void PutTag(std::vector<char>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

// The caller must have four readable bytes at p. The top byte is widened to unsigned first, since
// as a promoted int a value of 128 or more shifted by 24 would reach the sign bit.
uint32_t Get32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}
uint16_t Get16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

}  // namespace

void WavFile::WriteMono(const std::filesystem::path& file, const std::vector<float>& samples, int rate) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<char> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // The RIFF size leaves out the tag and this field: three samples make 6 data bytes, a size of
    // 42 and a file of 50 bytes.
    Put32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 1);  // mono
    Put32(out, static_cast<uint32_t>(rate));
    Put32(out, static_cast<uint32_t>(rate) * 2);
    Put16(out, 2);
    Put16(out, 16);
    PutTag(out, "data");
    Put32(out, dataBytes);
    for (float s : samples) {
        // Clamping before scaling keeps the rounded value within the 16-bit range, so the cast
        // cannot wrap: 0.5 becomes 16384, and 2.0 becomes 32767 like 1.0.
        const long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
        Put16(out, static_cast<uint16_t>(static_cast<int16_t>(v)));
    }

    std::filesystem::create_directories(file.parent_path());
    std::filesystem::path tmp = file;
    tmp += ".tmp";
    {
        // The inner scope closes the stream before the rename below.
        std::ofstream f(tmp, std::ios::binary);
        f.write(out.data(), static_cast<std::streamsize>(out.size()));
        if (!f) {
            throw CookError(file.string() + ": cannot write WAV");
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        throw CookError(file.string() + ": cannot write WAV: " + ec.message());
    }
}

WavFile WavFile::Read(const std::filesystem::path& file) {
    std::ifstream f(file, std::ios::binary);
    if (!f) {
        throw CookError(file.string() + ": cannot open WAV");
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        throw CookError(file.string() + ": not a RIFF/WAVE file");
    }
    WavFile wav;
    bool haveFormat = false;
    size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        const uint32_t size = Get32(&bytes[pos + 4]);
        const size_t body = pos + 8;
        // The loop condition guarantees that body is at most the file size, so this subtraction
        // cannot wrap, while adding size to body could where size_t is 32 bits.
        if (size > bytes.size() - body) {
            throw CookError(file.string() + ": chunk runs past the end of the file");
        }
        if (std::memcmp(&bytes[pos], "fmt ", 4) == 0) {
            // The size test comes first because the reads after it reach 16 bytes into the chunk.
            if (size < 16 || Get16(&bytes[body]) != 1 || Get16(&bytes[body + 14]) != 16) {
                throw CookError(file.string() + ": only 16-bit PCM is supported");
            }
            wav.channels = Get16(&bytes[body + 2]);
            wav.rate = static_cast<int>(Get32(&bytes[body + 4]));
            haveFormat = true;
        } else if (std::memcmp(&bytes[pos], "data", 4) == 0) {
            if (!haveFormat) {
                throw CookError(file.string() + ": data chunk before format chunk");
            }
            wav.samples.resize(size / 2);
            for (size_t i = 0; i < wav.samples.size(); ++i) {
                wav.samples[i] = static_cast<int16_t>(Get16(&bytes[body + 2 * i]));
            }
            return wav;
        }
        // Chunks start at even offsets, so an odd size is followed by a pad byte: a 5-byte chunk
        // advances by 6.
        pos = body + size + (size & 1);
    }
    throw CookError(file.string() + ": no data chunk");
}

}  // namespace cook
