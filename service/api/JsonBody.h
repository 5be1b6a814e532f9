#pragma once

#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>

namespace service {

/// A request body that is not what the call expects; answered as bad_request.
struct BadRequest {
    std::string message;
};

/// The body as one JSON object, read strictly: nothing may follow the value (not even a NUL byte,
/// which the JSON reader would take for the end), no member may appear twice, and numbers too
/// large for any type are refused like any other malformed body. Throws BadRequest.
nlohmann::json ParseObject(const std::string& body, bool emptyAllowed);

std::string RequireString(const nlohmann::json& body, const char* member);
/// A whole number; one past int64's range reads as its maximum (and fails the caller's range check).
int64_t RequireInteger(const nlohmann::json& body, const char* member);
/// False when the member is missing.
bool OptionalBool(const nlohmann::json& body, const char* member);
/// Refuses members a call does not know, so a misspelt one is an error rather than silently ignored.
void RejectUnknownMembers(const nlohmann::json& body, std::initializer_list<const char*> known);

}  // namespace service
