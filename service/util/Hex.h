#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace service {

/// The value of one hexadecimal digit (either case), or -1 for any other character.
int HexDigitValue(char c);
/// Lowercase hexadecimal of `size` bytes.
std::string HexEncode(const void* data, size_t size);
/// The bytes of a hexadecimal text, or nothing when its length is odd or it holds a non-hex character.
std::optional<std::vector<unsigned char>> HexDecode(std::string_view text);

}  // namespace service
