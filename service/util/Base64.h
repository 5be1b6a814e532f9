#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace service {

/// Standard base64 (RFC 4648, with padding): how binary card images travel inside JSON answers.
std::string Base64Encode(std::string_view bytes);
/// The bytes of a padded base64 text, or nothing when it is not one.
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace service
