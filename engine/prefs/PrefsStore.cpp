/*
 * Holds typed values in a map and moves them between memory and a JSON file. The constructor loads
 * once; from then on getters and setters touch only the map. dirty_ links changes to saving:
 * whatever makes memory differ from the file sets it, and Save writes only when it is set. The
 * variant's alternative is the key's type, and reading never converts between types.
 */
#include "engine/prefs/PrefsStore.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "engine/files/AtomicFile.h"
#include "engine/log/Log.h"

namespace engine {

namespace fs = std::filesystem;

PrefsStore::PrefsStore(fs::path file) : file_(std::move(file)) {
    Load();
}

void PrefsStore::Load() {
    std::error_code ec;
    if (!fs::exists(file_, ec)) {
        return;
    }
    std::ifstream in(file_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();

    std::string problem;
    nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
    // Tested before the parse result, because text from a file that could not be read would
    // otherwise be reported as bad JSON.
    if (!in.good() && !in.eof()) {
        problem = "cannot be read";
    } else if (doc.is_discarded()) {
        problem = "is not valid JSON";
    } else if (!doc.is_object()) {
        problem = "is not a JSON object";
    }
    if (!problem.empty()) {
        fs::path keep = file_;
        keep += ".corrupt";
        // The copy has to be taken now, as the next successful Save overwrites the original. A
        // failed copy is only mentioned in the warning, through `ec`.
        fs::copy_file(file_, keep, fs::copy_options::overwrite_existing, ec);
        log::Warning("Preferences file " + file_.string() + " " + problem + "; starting from defaults" +
                     (ec ? " (could not keep a copy: " + ec.message() + ")"
                         : " (a copy is kept as " + keep.string() + ")"));
        // Marks the empty map as a change, so that Save replaces the bad file even if no
        // preference is set.
        dirty_ = true;
        return;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const nlohmann::json& v = it.value();
        // A whole number outside the int range falls to the next branch: 3000000000 is kept as the
        // float 3e9, and GetInt then answers its default for that key.
        if (v.is_number_integer() && v.get<long long>() >= std::numeric_limits<int>::min() &&
            v.get<long long>() <= std::numeric_limits<int>::max()) {
            values_[it.key()] = static_cast<int>(v.get<long long>());
        } else if (v.is_number() && std::fabs(v.get<double>()) <= std::numeric_limits<float>::max()) {
            values_[it.key()] = static_cast<float>(v.get<double>());
        } else if (v.is_string()) {
            values_[it.key()] = v.get<std::string>();
        } else {
            log::Warning("Preferences file " + file_.string() + ": key \"" + it.key() +
                         "\" holds neither a text nor a number a preference can hold; ignored");
            // The ignored key is missing from the map, so the next Save drops it from the file
            // too.
            dirty_ = true;
        }
    }
}

int PrefsStore::GetInt(std::string_view key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) {
        return defaultValue;
    }
    // get_if gives null when another type is stored. An int 5 read with GetFloat therefore answers
    // the default, not 5.0; the other getters work the same way.
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : defaultValue;
}

float PrefsStore::GetFloat(std::string_view key, float defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) {
        return defaultValue;
    }
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : defaultValue;
}

std::string PrefsStore::GetString(std::string_view key, const std::string& defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) {
        return defaultValue;
    }
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : defaultValue;
}

// All setters end here. Variants compare by type as well as value, so replacing int 1 with float
// 1.0 counts as a change, while setting an equal value leaves dirty_ alone and spares a write.
void PrefsStore::Set(std::string_view key, Value value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), std::move(value));
    } else if (it->second != value) {
        it->second = std::move(value);
    } else {
        return;
    }
    dirty_ = true;
}

void PrefsStore::SetInt(std::string_view key, int value) {
    Set(key, value);
}
void PrefsStore::SetFloat(std::string_view key, float value) {
    if (!std::isfinite(value)) {
        // JSON has no infinity or NaN; storing one would corrupt the file for the next start.
        log::Warning("Preference \"" + std::string(key) + "\" not set: the value is not a finite number");
        return;
    }
    Set(key, value);
}
void PrefsStore::SetString(std::string_view key, std::string value) {
    Set(key, std::move(value));
}

bool PrefsStore::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void PrefsStore::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        values_.erase(it);
        dirty_ = true;
    }
}

void PrefsStore::DeleteAll() {
    if (!values_.empty()) {
        values_.clear();
        dirty_ = true;
    }
}

bool PrefsStore::Save() {
    if (!dirty_) {
        return true;
    }
    // Starting from an explicit object makes an empty map save as {}. A default json value would
    // be written as null, which Load rejects.
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& entry : values_) {
        // A named reference, not a structured binding: lambdas may capture those only from C++20
        // compilers newer than the fuzz build's clang.
        const std::string& key = entry.first;
        std::visit(
            [&](const auto& v) {
                if constexpr (std::is_same_v<std::decay_t<decltype(v)>, float>) {
                    // Written as a double with a fraction so it reads back as a float preference.
                    doc[key] = static_cast<double>(v);
                } else {
                    doc[key] = v;
                }
            },
            entry.second);
    }
    std::error_code ec;
    // A bare file name has no parent, and there is then no directory to create. `ec` is not
    // examined; the write below decides whether Save succeeds.
    if (!file_.parent_path().empty()) {
        fs::create_directories(file_.parent_path(), ec);
    }
    std::string error;
    if (!WriteFileAtomically(file_, doc.dump(2) + "\n", &error)) {
        log::Error("Cannot save the preferences: " + error);
        return false;
    }
    // Cleared only after a successful write, so a failed Save is tried again by the next call.
    dirty_ = false;
    return true;
}

}  // namespace engine
