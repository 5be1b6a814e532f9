#pragma once

// The JSON form of the stored records. A record lists its fields once, in order, through
// `Visit(visitor)`; the writer and the reader below are the two visitors.
//
// Written form: members in field order; integers as JSON integers; floats as the shortest text that
// reads back to the same single-precision value, always with a fractional part (60.0, 0.1); maps as
// objects keyed "0", "1", …; lists as arrays; date-times as yyyy-MM-ddTHH:mm:ss.fffffff+hh:mm; texts as JSON
// strings, left out while empty (so a record that never had one writes what earlier builds wrote); lists
// likewise.
// Reading accepts any member order, ignores unknown members (names match without regard to case)
// and leaves missing members as the record was.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/time/DateTime.h"

namespace RecordJson {

/// The JSON number text of a float field.
std::string FloatText(float value);

class Writer {
public:
    Writer() { text.push_back('{'); }
    void operator()(std::string_view name, const int& value);
    void operator()(std::string_view name, const float& value);
    void operator()(std::string_view name, const bool& value);
    void operator()(std::string_view name, const std::map<int, int>& value);
    void operator()(std::string_view name, const std::vector<int>& value);
    void operator()(std::string_view name, const engine::DateTime& value);
    void operator()(std::string_view name, const std::string& value);
    std::string Finish();

private:
    void Name(std::string_view name);
    std::string text;
    bool first = true;
};

/// Reads into a record; the first member of the wrong type ends reading with `error` set.
class Reader {
public:
    explicit Reader(const nlohmann::json& object) : object(object) {}
    void operator()(std::string_view name, int& value);
    void operator()(std::string_view name, float& value);
    void operator()(std::string_view name, bool& value);
    void operator()(std::string_view name, std::map<int, int>& value);
    void operator()(std::string_view name, std::vector<int>& value);
    void operator()(std::string_view name, engine::DateTime& value);
    void operator()(std::string_view name, std::string& value);
    const std::string& Error() const { return error; }

private:
    const nlohmann::json* Find(std::string_view name) const;
    void Fail(std::string_view name, std::string_view what);
    const nlohmann::json& object;
    std::string error;
};

/// Parses `text` as one JSON object. Sets `isNull` for the literal null (a missing record).
/// Returns false with `error` set for anything else that is not an object.
bool ParseObject(std::string_view text, nlohmann::json& out, bool& isNull, std::string& error);

/// The JSON text of a record.
template <class Record>
std::string Write(const Record& record) {
    Writer writer;
    // Visit hands out its fields for reading and writing alike; the writer only reads them.
    const_cast<Record&>(record).Visit(writer);
    return writer.Finish();
}

/// A record read from its JSON text. The literal null gives nothing with `error` empty; invalid
/// JSON or a member of the wrong type gives nothing with `error` set, never a half-filled record.
template <class Record>
std::optional<Record> Read(std::string_view text, std::string& error) {
    error.clear();
    nlohmann::json object;
    bool isNull = false;
    if (!ParseObject(text, object, isNull, error)) {
        return std::nullopt;
    }
    Record record;
    Reader reader(object);
    record.Visit(reader);
    if (!reader.Error().empty()) {
        error = reader.Error();
        return std::nullopt;
    }
    return record;
}

}  // namespace RecordJson
