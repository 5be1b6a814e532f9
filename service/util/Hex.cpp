/*
 * Converts bytes to hexadecimal text and back, two characters per byte with the high half first;
 * the decoder reads either case through HexDigitValue.
 */
#include "service/util/Hex.h"

namespace service {

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::string HexEncode(const void* data, size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    const auto* bytes = static_cast<const unsigned char*>(data);
    // Sized up front, so the loop writes by index; a `size` of 0 gives an empty string.
    std::string text(size * 2, '0');
    for (size_t i = 0; i < size; ++i) {
        text[i * 2] = kDigits[bytes[i] >> 4];
        text[i * 2 + 1] = kDigits[bytes[i] & 0x0f];
    }
    return text;
}

std::optional<std::vector<unsigned char>> HexDecode(std::string_view text) {
    if (text.size() % 2 != 0) {
        return std::nullopt;
    }
    std::vector<unsigned char> bytes(text.size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        int high = HexDigitValue(text[i * 2]);
        int low = HexDigitValue(text[i * 2 + 1]);
        // One bad digit drops the whole result, so a caller never gets a partly decoded text.
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // For example "a7" gives 10 * 16 + 7 = 167.
        bytes[i] = static_cast<unsigned char>(high * 16 + low);
    }
    return bytes;
}

}  // namespace service
