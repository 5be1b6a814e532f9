/*
 * Gives static access to one shared preferences store, which is built for the data directory in
 * force at the first call. The value methods and Save all go through Store(), so whichever runs
 * first triggers the file read.
 */
#include "engine/prefs/PlayerPrefs.h"

#include <memory>

#include "engine/files/Paths.h"
#include "engine/prefs/PrefsStore.h"

namespace engine {

namespace {

// A function-local static is built on first use, so calls made during the start-up of other static
// objects find it ready.
std::unique_ptr<PrefsStore>& current() {
    static std::unique_ptr<PrefsStore> store;
    return store;
}

}  // namespace

PrefsStore& PlayerPrefs::Store() {
    auto& store = current();
    if (!store) {
        store = std::make_unique<PrefsStore>(Paths::DataDir() / "prefs.json");
    }
    return *store;
}

void PlayerPrefs::Reload() {
    // Destroys the store, so a reference obtained earlier from Store() must not be used
    // afterwards.
    current().reset();
}

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
    return Store().GetInt(key, defaultValue);
}
float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
    return Store().GetFloat(key, defaultValue);
}
std::string PlayerPrefs::GetString(std::string_view key, const std::string& defaultValue) {
    return Store().GetString(key, defaultValue);
}
void PlayerPrefs::SetInt(std::string_view key, int value) {
    Store().SetInt(key, value);
}
void PlayerPrefs::SetFloat(std::string_view key, float value) {
    Store().SetFloat(key, value);
}
void PlayerPrefs::SetString(std::string_view key, std::string value) {
    Store().SetString(key, std::move(value));
}
bool PlayerPrefs::HasKey(std::string_view key) {
    return Store().HasKey(key);
}
void PlayerPrefs::DeleteKey(std::string_view key) {
    Store().DeleteKey(key);
}
void PlayerPrefs::DeleteAll() {
    Store().DeleteAll();
}
bool PlayerPrefs::Save() {
    return Store().Save();
}

}  // namespace engine
