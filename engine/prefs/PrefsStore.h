#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

/// The preferences of one file: integers, floats and strings by key, kept in memory and written
/// out by Save. The file is a JSON object; a key's JSON type is its preference type (a number with
/// a fraction or exponent is a float).
class PrefsStore {
public:
    /// Reads `file`. A missing file gives empty preferences. A file that does not parse is reported
    /// (a warning naming the file), kept beside it as "<file>.corrupt" for the player, and replaced
    /// by empty preferences at the next Save.
    explicit PrefsStore(std::filesystem::path file);

    const std::filesystem::path& file() const { return file_; }

    /// A key stored with another type answers the default, as when absent.
    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.f) const;
    std::string GetString(std::string_view key, const std::string& defaultValue = {}) const;
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string value);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    /// Writes the file atomically when something changed. Answers false (after logging why) when
    /// the file cannot be written; the previous file stays intact and the values stay in memory.
    bool Save();

private:
    using Value = std::variant<int, float, std::string>;
    void Load();
    void Set(std::string_view key, Value value);

    std::filesystem::path file_;
    std::map<std::string, Value, std::less<>> values_;
    bool dirty_ = false;
};

}  // namespace engine
