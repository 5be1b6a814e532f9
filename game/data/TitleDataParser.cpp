/*
 * Turns title-data text into records: comma-separated rows, one bare number, and three JSON
 * arrays. A row is split into views, its field count is checked, then the numeric fields are read
 * by position until one fails. The JSON readers share ParseList, which walks the array and rejects
 * repeated keys, while each caller supplies a lambda that fills one record. Errors travel as
 * strings, an empty one meaning success, and outer layers put the place in front, as in "entry 2:
 * in 'rewards': member 'gold' is not an integer: 1.5".
 */
#include "game/data/TitleDataParser.h"

#include <charconv>
#include <cmath>
#include <set>

#include <nlohmann/json.hpp>

namespace TitleDataParser {
namespace {

using Json = nlohmann::json;

// Serves the error message only: `kind` picks its wording, while the caller has already chosen how
// the text is read.
struct Field {
    const char* name;
    enum { Int, Float, Text } kind;
};

std::string BadField(const Field& f, std::string_view text) {
    const char* what = f.kind == Field::Int ? "an integer" : "a number";
    return "field '" + std::string(f.name) + "' is not " + what + ": \"" + std::string(text) + "\"";
}

// Splits the row and checks the field count; returns the fields or an error.
std::string Fields(std::string_view row, size_t count, std::vector<std::string_view>& fields) {
    fields = SplitRow(row);
    // Int and Float index `fields` without a bounds check, so a row parser may call them only
    // after this count has passed. Surplus fields are let through.
    if (fields.size() < count) {
        return "row has " + std::to_string(fields.size()) + " fields, needs " + std::to_string(count);
    }
    return {};
}

std::string Int(const std::vector<std::string_view>& fields, size_t i, const char* name, int& out) {
    if (!ParseInt(fields[i], out)) {
        return BadField({name, Field::Int}, fields[i]);
    }
    return {};
}

std::string Float(const std::vector<std::string_view>& fields, size_t i, const char* name, float& out) {
    if (!ParseFloat(fields[i], out)) {
        return BadField({name, Field::Float}, fields[i]);
    }
    return {};
}

// Members are matched without regard to case, as the backend's serializer does; the exact
// spelling wins when both are present.
const Json* Member(const Json& object, std::string_view name) {
    auto exact = object.find(std::string(name));
    if (exact != object.end()) {
        return &*exact;
    }
    // With no exact match, the first key in iteration order that differs only in case is taken, so
    // "Index" answers for "index".
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string& key = it.key();
        if (key.size() == name.size() && std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
                return std::tolower(a) == std::tolower(b);
            })) {
            return &*it;
        }
    }
    return nullptr;
}

// An absent or null member is no error and leaves `out` as the caller set it, so a record keeps
// its own initial value.
std::string JsonInt(const Json& object, std::string_view name, int& out) {
    const Json* v = Member(object, name);
    if (!v || v->is_null()) {
        return {};
    }
    if (v->is_number_integer()) {
        auto value = v->get<long long>();
        // Compared as long long before narrowing: 3000000000 is reported here instead of being cut
        // down to some other int.
        if (value < INT32_MIN || value > INT32_MAX) {
            return "member '" + std::string(name) + "' is out of range";
        }
        out = static_cast<int>(value);
        return {};
    }
    // A whole number written as a float is accepted: 3.0 gives 3 and 1e3 gives 1000, while 3.5
    // falls through to the error. The range test must precede the cast, which is undefined for a
    // value an int cannot hold.
    if (v->is_number_float()) {
        double d = v->get<double>();
        if (std::floor(d) == d && d >= INT32_MIN && d <= INT32_MAX) {
            out = static_cast<int>(d);
            return {};
        }
    }
    return "member '" + std::string(name) + "' is not an integer: " + v->dump();
}

// Integers and floats both pass; an absent or null member leaves `out` alone, as in JsonInt.
std::string JsonFloat(const Json& object, std::string_view name, float& out) {
    const Json* v = Member(object, name);
    if (!v || v->is_null()) {
        return {};
    }
    if (!v->is_number()) {
        return "member '" + std::string(name) + "' is not a number: " + v->dump();
    }
    out = static_cast<float>(v->get<double>());
    return {};
}

std::string JsonIntMap(const Json& object, std::string_view name, std::map<std::string, int>& out) {
    const Json* v = Member(object, name);
    if (!v || v->is_null()) {
        return {};
    }
    if (!v->is_object()) {
        return "member '" + std::string(name) + "' is not an object";
    }
    for (auto it = v->begin(); it != v->end(); ++it) {
        int value = 0;
        // Wrapping the value in a one-member object lets JsonInt apply its own rules and name the
        // key in its error. A null value therefore passes and is stored as 0.
        Json wrapper = Json::object({{it.key(), *it}});
        if (auto err = JsonInt(wrapper, it.key(), value); !err.empty()) {
            return "in '" + std::string(name) + "': " + err;
        }
        out[it.key()] = value;
    }
    return {};
}

// `readOne(item, record, key)` fills the record, sets the key used for the duplicate test and
// returns an error or an empty string. `keyName` only words the duplicate message.
template <typename Record, typename ReadOne>
std::string ParseList(std::string_view json, std::vector<Record>& out, const char* keyName, ReadOne readOne) {
    // The last argument turns exceptions off, so a syntax error comes back as a discarded value
    // and is reported like the other errors.
    Json parsed = Json::parse(json, nullptr, false);
    if (parsed.is_discarded()) {
        return "not valid JSON";
    }
    if (!parsed.is_array()) {
        return "not a JSON array";
    }
    std::set<int> seen;
    // Cleared only once the text is known to be an array. Before this point a failure leaves the
    // old list; after it, a bad entry leaves the entries read before it in `out`.
    out.clear();
    for (size_t i = 0; i < parsed.size(); ++i) {
        const Json& item = parsed[i];
        if (!item.is_object()) {
            return "entry " + std::to_string(i) + " is not an object";
        }
        Record record;
        int key = 0;
        if (auto err = readOne(item, record, key); !err.empty()) {
            return "entry " + std::to_string(i) + ": " + err;
        }
        // insert reports false when the key is already in the set, so the second record with a key
        // stops the list and is not added.
        if (!seen.insert(key).second) {
            return "duplicate " + std::string(keyName) + " " + std::to_string(key);
        }
        out.push_back(std::move(record));
    }
    return {};
}

}  // namespace

// Gives one field more than there are commas: "a,,b" yields "a", "" and "b", and an empty row
// yields one empty field. The fields are views into `row`, whose text must outlive them.
std::vector<std::string_view> SplitRow(std::string_view row) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    while (true) {
        size_t comma = row.find(',', start);
        if (comma == std::string_view::npos) {
            fields.push_back(row.substr(start));
            return fields;
        }
        fields.push_back(row.substr(start, comma - start));
        start = comma + 1;
    }
}

bool ParseInt(std::string_view text, int& out) {
    if (text.empty()) {
        return false;
    }
    int value = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both tests are needed: `ec` catches overflow and text without digits, while `ptr` catches a
    // tail, as in "12a", where from_chars stops after 12 and reports success. `out` is written
    // only after both pass.
    if (res.ec != std::errc() || res.ptr != text.data() + text.size()) {
        return false;
    }
    out = value;
    return true;
}

bool ParseFloat(std::string_view text, float& out) {
    if (text.empty()) {
        return false;
    }
    float value = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // from_chars also accepts "inf" and "nan", which the isfinite test turns away.
    if (res.ec != std::errc() || res.ptr != text.data() + text.size() || !std::isfinite(value)) {
        return false;
    }
    out = value;
    return true;
}

std::string ParseTitleSkill(std::string_view row, TitleSkill& out) {
    std::vector<std::string_view> f;
    TitleSkill s;
    // Each step runs only while `err` is empty, so the first fault is the one reported and no
    // field is read from a row that is too short. A comma inside a text field shifts the fields
    // after it, since rows have no quoting.
    std::string err = Fields(row, 7, f);
    if (err.empty())
        err = Int(f, 0, "index", s.index);
    if (err.empty())
        err = Float(f, 1, "weight", s.weight);
    if (err.empty())
        err = Float(f, 4, "power", s.power);
    if (err.empty())
        err = Int(f, 5, "maxLevel", s.maxLevel);
    if (!err.empty()) {
        return err;
    }
    // Text fields are taken as they are, even when empty. `out` is assigned last, so a failed row
    // leaves the caller's record unchanged.
    s.name_ko = f[2];
    s.description_ko = f[3];
    s.path = f[6];
    out = std::move(s);
    return {};
}

std::string ParseCartSkill(std::string_view row, CartSkill& out) {
    std::vector<std::string_view> f;
    CartSkill s;
    std::string err = Fields(row, 8, f);
    if (err.empty())
        err = Int(f, 0, "index", s.index);
    if (err.empty())
        err = Float(f, 1, "weight", s.weight);
    if (err.empty())
        err = Int(f, 5, "maxLevel", s.maxLevel);
    if (err.empty())
        err = Float(f, 6, "plusPower", s.plusPower);
    if (err.empty())
        err = Float(f, 7, "minusPower", s.minusPower);
    if (!err.empty()) {
        return err;
    }
    // Field 4 is text here, whereas a title skill has its power there; the two row layouts are not
    // interchangeable.
    s.name_ko = f[2];
    s.description_ko = f[3];
    s.tip_ko = f[4];
    out = std::move(s);
    return {};
}

std::string ParseBurn(std::string_view row, Burn& out) {
    std::vector<std::string_view> f;
    Burn b;
    std::string err = Fields(row, 4, f);
    if (err.empty())
        err = Int(f, 0, "index", b.index);
    if (err.empty())
        err = Int(f, 1, "price", b.price);
    if (err.empty())
        err = Float(f, 2, "minTime", b.minTime);
    if (err.empty())
        err = Float(f, 3, "maxTime", b.maxTime);
    if (!err.empty()) {
        return err;
    }
    // Reached only when all four numbers were read, so `out` never holds half a row.
    out = b;
    return {};
}

std::string ParseGuest(std::string_view row, Guest& out) {
    std::vector<std::string_view> f;
    if (std::string err = Fields(row, 2, f); !err.empty()) {
        return err;
    }
    out.name_ko = f[0];
    out.normal_script = f[1];
    return {};
}

std::string ParseBase(std::string_view text, float& out) {
    // The whole text is one number, so there is no field to name in the error. ParseFloat leaves
    // `out` untouched on failure.
    if (!ParseFloat(text, out)) {
        return "not a number: \"" + std::string(text) + "\"";
    }
    return {};
}

std::string ParseTitleDataList(std::string_view json, std::vector<TitleData>& out) {
    return ParseList(json, out, "index", [](const Json& item, TitleData& r, int& key) {
        std::string err = JsonInt(item, "index", r.index);
        if (err.empty())
            err = JsonFloat(item, "data", r.data);
        if (err.empty()) {
            // A description that is absent or not a string is passed over without an error; only
            // `index` and `data` can fail an entry.
            if (const Json* d = Member(item, "description"); d && d->is_string()) {
                r.description = d->get<std::string>();
            }
        }
        // Set even after an error, which does no harm because ParseList looks at the error before
        // the key.
        key = r.index;
        return err;
    });
}

std::string ParseAttendanceList(std::string_view json, std::vector<AttendanceData>& out) {
    return ParseList(json, out, "day", [](const Json& item, AttendanceData& r, int& key) {
        std::string err = JsonInt(item, "day", r.day);
        if (err.empty())
            err = JsonIntMap(item, "types", r.types);
        if (err.empty())
            err = JsonIntMap(item, "rewards", r.rewards);
        key = r.day;
        return err;
    });
}

std::string ParsePanDataList(std::string_view json, std::vector<PanData>& out) {
    return ParseList(json, out, "index", [](const Json& item, PanData& r, int& key) {
        std::string err = JsonInt(item, "index", r.index);
        if (err.empty())
            err = JsonInt(item, "value", r.value);
        key = r.index;
        return err;
    });
}

}  // namespace TitleDataParser
