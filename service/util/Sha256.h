#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace service {

/// SHA-256 (FIPS 180-4). Session tickets are stored only as this hash, so a copy of the database
/// does not hand out working tickets.
class Sha256 {
public:
    using Digest = std::array<uint8_t, 32>;

    Sha256();
    void Update(const void* data, size_t size);
    void Update(std::string_view text) { Update(text.data(), text.size()); }
    /// Pads and returns the digest; the object must not be updated afterwards.
    Digest Finish();

    static Digest Hash(std::string_view text);

private:
    void Compress(const uint8_t* block);

    std::array<uint32_t, 8> state_;
    std::array<uint8_t, 64> block_{};
    size_t blockSize_ = 0;
    uint64_t totalBytes_ = 0;
};

}  // namespace service
