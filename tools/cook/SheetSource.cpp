/*
 * Reads a sheet description into a list of sprites and refuses the first entry that breaks a rule.
 * Each field is tested for presence and type before it is read, and messages carry the file and,
 * within the list, the sprite. Sprites keep the order of the file, which becomes their order in
 * the cooked slice list. Border sizes are not compared with the image here, since no SVG is
 * rasterised yet.
 */
#include "tools/cook/SheetSource.h"

#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "tools/cook/CookError.h"

namespace cook {

namespace {

// The index counts from 0. Callers pass an empty name while none has been read, and the message
// then shows the index alone.
std::string Where(const std::filesystem::path& file, size_t index, const std::string& name) {
    std::string where = file.string() + ": sprite " + std::to_string(index);
    if (!name.empty()) {
        where += " (\"" + name + "\")";
    }
    return where;
}

}  // namespace

SheetSource SheetSource::Load(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        throw CookError(file.string() + ": cannot open sheet description");
    }
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(in);
    } catch (const nlohmann::json::parse_error& e) {
        throw CookError(file.string() + ": malformed JSON: " + e.what());
    }
    if (!doc.is_object() || !doc.contains("sprites") || !doc["sprites"].is_array()) {
        throw CookError(file.string() + ": expected an object with a \"sprites\" array");
    }
    if (doc["sprites"].empty()) {
        throw CookError(file.string() + ": a sheet needs at least one sprite");
    }

    SheetSource sheet;
    std::set<std::string> names;
    const std::filesystem::path folder = file.parent_path();
    size_t index = 0;
    for (const auto& entry : doc["sprites"]) {
        SpriteSource sprite;
        // contains() has to come first: entry is const, and reading a missing key of a const
        // object with [] is undefined behaviour.
        if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string()) {
            throw CookError(Where(file, index, "") + ": needs a string \"name\"");
        }
        sprite.name = entry["name"].get<std::string>();
        const std::string where = Where(file, index, sprite.name);
        if (sprite.name.empty() || sprite.name.find(':') != std::string::npos) {
            throw CookError(where + ": a name must be non-empty and contain no ':'");
        }
        // insert reports false in second when the name is already present.
        if (!names.insert(sprite.name).second) {
            throw CookError(where + ": duplicate sprite name");
        }
        if (!entry.contains("svg") || !entry["svg"].is_string()) {
            throw CookError(where + ": needs a string \"svg\"");
        }
        const std::filesystem::path svg = entry["svg"].get<std::string>();
        // Joining a folder with an absolute path drops the folder, so such a path would escape the
        // sheet's location unnoticed.
        if (svg.is_absolute()) {
            throw CookError(where + ": \"svg\" must be relative to the sheet");
        }
        // Resolves ".." as text: "assets/sheets" with "../art/a.svg" gives "assets/art/a.svg".
        sprite.svg = (folder / svg).lexically_normal();
        if (!std::filesystem::is_regular_file(sprite.svg)) {
            throw CookError(where + ": SVG not found: " + sprite.svg.string());
        }
        if (entry.contains("pivot")) {
            const auto& pivot = entry["pivot"];
            if (!pivot.is_array() || pivot.size() != 2 || !pivot[0].is_number() || !pivot[1].is_number()) {
                throw CookError(where + ": \"pivot\" must be [x, y]");
            }
            for (int i = 0; i < 2; ++i) {
                sprite.pivot[i] = pivot[i].get<float>();
                // Checked after conversion to float, so 1.00000001 rounds to 1 and passes.
                if (!(sprite.pivot[i] >= 0.0f && sprite.pivot[i] <= 1.0f)) {
                    throw CookError(where + ": pivot values must lie in 0..1");
                }
            }
        }
        if (entry.contains("border")) {
            const auto& border = entry["border"];
            if (!border.is_array() || border.size() != 4) {
                throw CookError(where + ": \"border\" must be [left, bottom, right, top]");
            }
            for (int i = 0; i < 4; ++i) {
                // The type test runs first, because get<int>() would throw on a string and cut 4.5
                // down to 4. A value written as 4.0 counts as a float and is refused.
                if (!border[i].is_number_integer() || border[i].get<int>() < 0) {
                    throw CookError(where + ": border values must be whole pixels >= 0");
                }
                sprite.border[i] = border[i].get<int>();
            }
        }
        sheet.sprites.push_back(std::move(sprite));
        ++index;
    }
    return sheet;
}

}  // namespace cook
