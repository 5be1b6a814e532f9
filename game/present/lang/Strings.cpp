/*
 * Looks texts up by key in one table per language, each loaded from its JSON resource on first
 * use. The tables, the current language, the version count and the reported gaps share one State.
 * A lookup tries the current table, then the Korean one, then hands back the key. References and
 * pointers given out point into these containers and hold until Reset.
 */
#include "game/present/lang/Strings.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/log/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/resource/Resources.h"
#include "game/present/lang/LocalizedText.h"

namespace strings {
namespace {

using Table = std::map<std::string, std::string, std::less<>>;

struct State {
    std::array<std::optional<Table>, 2> tables;
    Language current = Language::Korean;
    unsigned version = 1;
    std::set<std::string, std::less<>> reportedMissing;
};

State& S() {
    static State state;
    return state;
}

const Table& TableOf(Language language) {
    std::optional<Table>& slot = S().tables[static_cast<size_t>(language)];
    if (!slot) {
        // The slot is filled before the read, so a failed load leaves an empty table: the error is
        // logged once and the file is not tried again until Reset.
        slot.emplace();
        const std::string path = std::string("Strings/") + Code(language);
        std::optional<nlohmann::json> json = engine::Resources::LoadJson(path);
        if (!json || !json->is_object()) {
            engine::log::Error("String table " + path + " cannot be read; its texts fall back to Korean");
        } else {
            for (const auto& [key, value] : json->items()) {
                if (value.is_string()) {
                    slot->emplace(key, value.get<std::string>());
                } else {
                    engine::log::Warning("String table " + path + ": \"" + key + "\" is not a text");
                }
            }
        }
    }
    return *slot;
}

}  // namespace

const char* Code(Language language) {
    return language == Language::English ? "en" : "ko";
}

std::optional<Language> FromCode(std::string_view code) {
    auto starts = [&](std::string_view prefix) {
        // "ko-KR" passes because its third character is a separator, while "kor" does not. An
        // empty code fails the prefix test first, so code[2] is not reached.
        return code.substr(0, 2) == prefix && (code.size() == 2 || code[2] == '_' || code[2] == '-');
    };
    if (starts("en")) {
        return Language::English;
    }
    if (starts("ko")) {
        return Language::Korean;
    }
    return std::nullopt;
}

const std::vector<Language>& All() {
    static const std::vector<Language> all = {Language::Korean, Language::English};
    return all;
}

const char* NativeName(Language language) {
    return language == Language::English ? "English" : "한국어";
}

Language FromLocale(std::string_view locale) {
    return locale.substr(0, 2) == "en" ? Language::English : Language::Korean;
}

Language SystemLanguage() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // A variable set to nothing is skipped, but "C" in LC_ALL ends the search with Korean
        // whatever LANG says.
        if (value && *value) {
            return FromLocale(value);
        }
    }
    return Language::Korean;
}

Language PreferredLanguage() {
    if (std::optional<Language> stored = FromCode(engine::PlayerPrefs::GetString("Language", ""))) {
        return *stored;
    }
    return SystemLanguage();
}

Language Current() {
    return S().current;
}

void SetLanguage(Language language) {
    if (S().current == language) {
        return;
    }
    // The language must change before RefreshAll, because each refreshed text looks its key up in
    // the current one.
    S().current = language;
    ++S().version;
    LocalizedText::RefreshAll();
}

void ChooseLanguage(Language language) {
    // Stored even when the language is already current, so that a language taken from the system
    // becomes the player's own choice.
    engine::PlayerPrefs::SetString("Language", Code(language));
    engine::PlayerPrefs::Save();
    SetLanguage(language);
}

unsigned version() {
    return S().version;
}

const std::string* Find(Language language, std::string_view key) {
    const Table& table = TableOf(language);
    auto it = table.find(key);
    return it == table.end() ? nullptr : &it->second;
}

const std::string& Get(std::string_view key) {
    if (const std::string* text = Find(S().current, key)) {
        return *text;
    }
    if (const std::string* korean = Find(Language::Korean, key)) {
        return *korean;
    }
    // The set keeps its own copy of the key, so the returned reference outlives the caller's view.
    auto [it, fresh] = S().reportedMissing.emplace(key);
    if (fresh) {
        engine::log::Warning("No text for the key \"" + std::string(key) + "\"");
    }
    return *it;
}

std::vector<std::string> Keys(Language language) {
    std::vector<std::string> keys;
    for (const auto& [key, text] : TableOf(language)) {
        keys.push_back(key);
    }
    return keys;
}

void Reset() {
    S().tables = {};
    S().current = Language::Korean;
    S().reportedMissing.clear();
    // The count goes on rising instead of restarting, so a view's remembered number cannot match
    // again.
    ++S().version;
}

}  // namespace strings
