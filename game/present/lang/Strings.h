#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text/NetFormat.h"

/// The languages the game speaks. Korean is the game's own; every other table falls back to it.
enum class Language { Korean, English };

/// The string tables (`Strings/ko.json`, `Strings/en.json`: one flat object of key → text) and the
/// language the player reads. Every text a player reads is looked up here by its key; a key missing
/// from the current table answers the Korean text, and a key missing from both answers the key
/// itself (logged once), so a gap shows on screen instead of an empty box.
namespace strings {

/// "ko" or "en".
const char* Code(Language language);
/// The language of "ko" / "en" (also "en_GB", "ko-KR"); none for anything else.
std::optional<Language> FromCode(std::string_view code);
/// Every language, in the order the options list them.
const std::vector<Language>& All();
/// The language's own name, as its speakers write it ("한국어", "English").
const char* NativeName(Language language);

/// The language of a POSIX locale name ("en_US.UTF-8", "ko_KR", "C"): English for "en…", Korean
/// for everything else, since Korean is the game's first language.
Language FromLocale(std::string_view locale);
/// The system's language: the first set of LC_ALL, LC_MESSAGES and LANG, through FromLocale.
Language SystemLanguage();
/// The preference "Language" ("ko" / "en") when it names a language, else the system's.
Language PreferredLanguage();

Language Current();
/// Switches the tables; every keyed template text on show is rewritten at once.
void SetLanguage(Language language);
/// Stores the preference "Language" and switches to it.
void ChooseLanguage(Language language);
/// Counts every switch of language (and reload of tables), for views that cache texts.
unsigned version();

/// The text of `key` in the current language (see above for the fallbacks).
const std::string& Get(std::string_view key);
/// The text of `key` in one table, or none.
const std::string* Find(Language language, std::string_view key);
/// Every key of one table, sorted.
std::vector<std::string> Keys(Language language);

/// Forgets the loaded tables (they are read again on next use) and goes back to Korean. Tests.
void Reset();

}  // namespace strings

/// The current language's text of `key`.
inline const std::string& Tr(std::string_view key) {
    return strings::Get(key);
}
/// The current language's text of `key` with its placeholders filled ({0}, {1:N0}, {0:F1} …).
template <class... Args>
std::string TrF(std::string_view key, const Args&... args) {
    return engine::Format(strings::Get(key), args...);
}
