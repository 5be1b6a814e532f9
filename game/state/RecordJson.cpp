/*
 * Turns records into JSON text and back, one visited field at a time. Writing appends straight to
 * a string, so member order and number spelling are settled here, and nlohmann::json serves only
 * to escape texts. Reading looks each field up in an already parsed object and checks its type
 * before assigning. The first failure is kept in the reader's error; from then on every lookup
 * finds nothing, so later fields stay untouched and Read can drop the record.
 */
#include "game/state/RecordJson.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "engine/text/NetFormat.h"

namespace RecordJson {

std::string FloatText(float value) {
    // JSON has no NaN or infinity; keep the record readable with the nearest finite value.
    if (std::isnan(value)) {
        value = 0.0f;
    } else if (std::isinf(value)) {
        value = value > 0 ? std::numeric_limits<float>::max() : std::numeric_limits<float>::lowest();
    }
    std::string text = engine::FloatText(value);
    // A whole number gets a fractional part, so 60 becomes 60.0. A text with an exponent, such as
    // 1E+20, must stay as it is, since 1E+20.0 is not a JSON number.
    if (text.find_first_of(".E") == std::string::npos) {
        text += ".0";
    }
    return text;
}

// Puts the comma before a member, not after it, so a field that is left out leaves no stray comma.
// The name is not escaped and must hold no quotes or backslashes.
void Writer::Name(std::string_view name) {
    if (!first) {
        text.push_back(',');
    }
    first = false;
    text.push_back('"');
    text.append(name);
    text.append("\":");
}

void Writer::operator()(std::string_view name, const int& value) {
    Name(name);
    text += std::to_string(value);
}

void Writer::operator()(std::string_view name, const float& value) {
    Name(name);
    text += FloatText(value);
}

void Writer::operator()(std::string_view name, const bool& value) {
    Name(name);
    text += value ? "true" : "false";
}

// JSON keys are texts, so a map of 0 to 2 and 1 to 0 becomes {"0":2,"1":0}. An empty map is still
// written, as {}, unlike an empty list.
void Writer::operator()(std::string_view name, const std::map<int, int>& value) {
    Name(name);
    text.push_back('{');
    bool firstEntry = true;
    for (const auto& [key, level] : value) {
        if (!firstEntry) {
            text.push_back(',');
        }
        firstEntry = false;
        text += '"' + std::to_string(key) + "\":" + std::to_string(level);
    }
    text.push_back('}');
}

void Writer::operator()(std::string_view name, const std::vector<int>& value) {
    // Must return before Name, which would already write the comma and the member's name.
    if (value.empty()) {
        return;
    }
    Name(name);
    text.push_back('[');
    for (size_t i = 0; i < value.size(); ++i) {
        if (i > 0) {
            text.push_back(',');
        }
        text += std::to_string(value[i]);
    }
    text.push_back(']');
}

void Writer::operator()(std::string_view name, const engine::DateTime& value) {
    Name(name);
    text += '"' + value.ToIso() + '"';
}

void Writer::operator()(std::string_view name, const std::string& value) {
    if (value.empty()) {
        return;
    }
    Name(name);
    // The dump adds the quotes and escapes. Non-ASCII characters stay as they are, and invalid
    // UTF-8 is replaced, where the default handler would throw.
    text += nlohmann::json(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Closes the object the constructor opened and moves the text out, so a writer serves for one
// record.
std::string Writer::Finish() {
    text.push_back('}');
    return std::move(text);
}

// An exact match wins; only without one is case ignored, so OpenTime is found for openTime. Null
// means a missing member or an earlier failure, and callers treat both alike by leaving the value
// alone.
const nlohmann::json* Reader::Find(std::string_view name) const {
    if (!error.empty()) {
        return nullptr;
    }
    auto exact = object.find(std::string(name));
    if (exact != object.end()) {
        return &*exact;
    }
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string& key = it.key();
        if (key.size() == name.size() && std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            })) {
            return &*it;
        }
    }
    return nullptr;
}

void Reader::Fail(std::string_view name, std::string_view what) {
    if (error.empty()) {
        error = "member '" + std::string(name) + "' " + std::string(what);
    }
}

namespace {
// Takes whole numbers in either spelling: 5 and 5.0 both give 5, while 5.5 and 3000000000 are
// refused. Writes out only on success.
bool ReadInt(const nlohmann::json& v, int& out) {
    if (v.is_number_integer()) {
        long long value = v.get<long long>();
        if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
            return false;
        }
        out = static_cast<int>(value);
        return true;
    }
    if (v.is_number_float()) {
        double d = v.get<double>();
        // The range is tested before the cast, because converting a double that does not fit an
        // int is undefined.
        if (std::floor(d) != d || d < std::numeric_limits<int>::min() ||
            d > std::numeric_limits<int>::max()) {
            return false;
        }
        out = static_cast<int>(d);
        return true;
    }
    return false;
}
}  // namespace

void Reader::operator()(std::string_view name, int& value) {
    if (const auto* v = Find(name)) {
        if (!ReadInt(*v, value)) {
            Fail(name, "is not an integer");
        }
    }
}

void Reader::operator()(std::string_view name, float& value) {
    if (const auto* v = Find(name)) {
        if (!v->is_number()) {
            Fail(name, "is not a number");
            return;
        }
        double d = v->get<double>();
        if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
            Fail(name, "is out of range");
            return;
        }
        value = static_cast<float>(d);
    }
}

void Reader::operator()(std::string_view name, bool& value) {
    if (const auto* v = Find(name)) {
        if (!v->is_boolean()) {
            Fail(name, "is not true or false");
            return;
        }
        value = v->get<bool>();
    }
}

void Reader::operator()(std::string_view name, std::map<int, int>& value) {
    const auto* v = Find(name);
    if (!v) {
        return;
    }
    if (!v->is_object()) {
        Fail(name, "is not an object");
        return;
    }
    // Entries gather in a local map that replaces the field only once all are read, so a bad entry
    // leaves the old contents and nothing is merged.
    std::map<int, int> result;
    for (auto it = v->begin(); it != v->end(); ++it) {
        int key = 0;
        int level = 0;
        const std::string& keyText = it.key();
        auto res = std::from_chars(keyText.data(), keyText.data() + keyText.size(), key);
        // from_chars stops at the first character it cannot use, so the end pointer is checked
        // too: 12a yields 12 but leaves the a unread. A number too big for int sets ec.
        if (keyText.empty() || res.ec != std::errc() || res.ptr != keyText.data() + keyText.size()) {
            Fail(name, "has a key that is not a number: \"" + keyText + "\"");
            return;
        }
        if (!ReadInt(*it, level)) {
            Fail(name, "has a value that is not an integer under \"" + keyText + "\"");
            return;
        }
        result[key] = level;
    }
    value = std::move(result);
}

void Reader::operator()(std::string_view name, std::vector<int>& value) {
    const auto* v = Find(name);
    if (!v) {
        return;
    }
    if (!v->is_array()) {
        Fail(name, "is not an array");
        return;
    }
    std::vector<int> result;
    result.reserve(v->size());
    for (const nlohmann::json& item : *v) {
        int n = 0;
        if (!ReadInt(item, n)) {
            Fail(name, "holds a value that is not an integer");
            return;
        }
        result.push_back(n);
    }
    value = std::move(result);
}

void Reader::operator()(std::string_view name, engine::DateTime& value) {
    const auto* v = Find(name);
    if (!v) {
        return;
    }
    if (!v->is_string()) {
        Fail(name, "is not a date-time text");
        return;
    }
    auto parsed = engine::DateTime::Parse(v->get<std::string>());
    if (!parsed) {
        Fail(name, "is not a date-time: \"" + v->get<std::string>() + "\"");
        return;
    }
    value = *parsed;
}

bool ParseObject(std::string_view text, nlohmann::json& out, bool& isNull, std::string& error) {
    isNull = false;
    // With exceptions switched off, malformed text comes back as a discarded value.
    nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_discarded()) {
        error = "not valid JSON";
        return false;
    }
    // Null also returns false but leaves error alone, so callers tell it apart by isNull.
    if (parsed.is_null()) {
        isNull = true;
        return false;
    }
    if (!parsed.is_object()) {
        error = "not a JSON object";
        return false;
    }
    out = std::move(parsed);
    return true;
}

void Reader::operator()(std::string_view name, std::string& value) {
    if (const auto* v = Find(name)) {
        if (!v->is_string()) {
            Fail(name, "is not a text");
            return;
        }
        value = v->get<std::string>();
    }
}

}  // namespace RecordJson
