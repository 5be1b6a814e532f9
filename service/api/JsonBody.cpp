#include "service/api/JsonBody.h"

#include <fmt/format.h>

#include <limits>
#include <set>
#include <vector>

namespace service {

using nlohmann::json;

namespace {

/// Objects and lists nested deeper than this are refused; no request of ours comes near it.
constexpr int kMaxDepth = 32;

}  // namespace

/// The body as one JSON object, read strictly: nothing may follow the value (not even a NUL byte,
/// which the JSON reader would take for the end), no member may appear twice, and numbers too
/// large for any type are refused like any other malformed body.
json ParseObject(const std::string& body, bool emptyAllowed) {
    if (body.empty() && emptyAllowed) {
        return json::object();
    }
    if (body.find('\0') != std::string::npos) {
        throw BadRequest{"the body holds a NUL byte"};
    }
    std::vector<std::set<std::string>> members;
    auto strict = [&members](int depth, json::parse_event_t event, json& parsed) {
        switch (event) {
            case json::parse_event_t::object_start:
            case json::parse_event_t::array_start:
                if (depth >= kMaxDepth) {
                    throw BadRequest{fmt::format("the body nests deeper than {} levels", kMaxDepth)};
                }
                if (event == json::parse_event_t::object_start) {
                    members.emplace_back();
                }
                break;
            case json::parse_event_t::key:
                if (!members.empty() && !members.back().insert(parsed.get<std::string>()).second) {
                    throw BadRequest{
                        fmt::format("the member \"{}\" appears twice", parsed.get<std::string>())};
                }
                break;
            case json::parse_event_t::object_end:
                if (!members.empty()) {
                    members.pop_back();
                }
                break;
            default:
                break;
        }
        return true;
    };
    json parsed;
    try {
        parsed = json::parse(body, strict);
    } catch (const json::exception& e) {
        throw BadRequest{fmt::format("the body is not valid JSON: {}", e.what())};
    }
    if (!parsed.is_object()) {
        throw BadRequest{"the body must be a JSON object"};
    }
    return parsed;
}

std::string RequireString(const json& body, const char* member) {
    auto found = body.find(member);
    if (found == body.end() || !found->is_string()) {
        throw BadRequest{fmt::format("\"{}\" must be given as text", member)};
    }
    return found->get<std::string>();
}

int64_t RequireInteger(const json& body, const char* member) {
    auto found = body.find(member);
    if (found == body.end() || !found->is_number_integer()) {
        throw BadRequest{fmt::format("\"{}\" must be given as a whole number", member)};
    }
    if (found->is_number_unsigned() &&
        found->get<uint64_t>() > uint64_t{std::numeric_limits<int64_t>::max()}) {
        return std::numeric_limits<int64_t>::max();
    }
    return found->get<int64_t>();
}

/// Refuses members a call does not know, so a misspelt one is an error rather than silently ignored.
void RejectUnknownMembers(const json& body, std::initializer_list<const char*> known) {
    for (const auto& [member, value] : body.items()) {
        bool listed = false;
        for (const char* name : known) {
            listed = listed || member == name;
        }
        if (!listed) {
            throw BadRequest{fmt::format("\"{}\" is not part of this call", member)};
        }
    }
}

bool OptionalBool(const json& body, const char* member) {
    auto found = body.find(member);
    if (found == body.end()) {
        return false;
    }
    if (!found->is_boolean()) {
        throw BadRequest{fmt::format("\"{}\" must be true or false", member)};
    }
    return found->get<bool>();
}

}  // namespace service
