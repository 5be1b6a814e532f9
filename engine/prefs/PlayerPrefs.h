#pragma once

#include <string>
#include <string_view>

namespace engine {

class PrefsStore;

/// The player's stored preferences ("FPS", "BGM", "SFX", "Tutorial", …): one file, prefs.json in
/// the data directory (Paths::DataDir), read on first use. Values change in memory; Save writes the
/// file atomically. A corrupt file is reported and replaced by defaults (see PrefsStore).
class PlayerPrefs {
public:
    static int GetInt(std::string_view key, int defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.f);
    static std::string GetString(std::string_view key, const std::string& defaultValue = {});
    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    /// Writes what changed; false (logged) when the file cannot be written.
    static bool Save();

    /// Forgets the values in memory without saving; the next call reads the file of the current
    /// data directory again (a restart in tests, or after Paths::SetDataDir).
    static void Reload();
    static PrefsStore& Store();
};

}  // namespace engine
