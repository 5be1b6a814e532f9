/*
 * Loads templates, sprite sheets, texts, JSON and registered asset kinds by extensionless path,
 * and finds sound files. Templates, sheets and registered kinds are kept in one process-wide
 * cache, while texts and JSON are read anew on each call. Only successes are cached, so a failed
 * load is tried again the next time. Templates and sheets come back as raw pointers owned by the
 * cache, which stay valid until ClearCache; registered kinds are shared with their callers.
 */
#include "engine/resource/Resources.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "engine/files/Paths.h"
#include "engine/log/Log.h"
#include "engine/resource/Sprite.h"
#include "engine/resource/Template.h"
#include "engine/resource/TemplateParser.h"

namespace engine {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The sheet sits behind a pointer so that its address survives moving the entry: its sprites point
// back at it. byName holds indices into the sheet's sprites.
struct SheetEntry {
    std::unique_ptr<SpriteSheet> sheet;
    std::unordered_map<std::string, int> byName;
};

// One registered asset type, with the type erased to void: its loader and what that loader has
// produced, by path.
struct ErasedKind {
    std::function<std::shared_ptr<void>(std::string_view)> load;
    std::map<std::string, std::shared_ptr<void>, std::less<>> cache;
};

// The ordered maps use std::less<> so they can be searched with a string_view without building a
// string.
struct Cache {
    std::map<std::string, std::unique_ptr<Template>, std::less<>> templates;
    std::map<std::string, SheetEntry, std::less<>> sheets;
    std::unordered_map<std::type_index, ErasedKind> kinds;
    std::vector<std::string> loadingTemplates;  // to refuse a template that embeds itself
};

Cache& cache() {
    static Cache c;
    return c;
}

// An empty file gives an empty string; nullopt means it could not be opened or read.
std::optional<std::string> ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        return std::nullopt;
    }
    return std::move(text).str();
}

std::string WithExtension(std::string_view path, std::string_view ext) {
    std::string s(path);
    s += ext;
    return s;
}

// Declared ahead because loading a template and loading the ones it embeds call each other through
// EmbedLoader.
const Template* LoadTemplateWithReason(const std::string& path, std::string* why);

const Template* EmbedLoader(const std::string& path, std::string* why) {
    return LoadTemplateWithReason(path, why);
}

// Each null return fills in why, which must not be null. Embedded templates come through here too,
// so they land in the cache under their own paths.
const Template* LoadTemplateWithReason(const std::string& path, std::string* why) {
    Cache& c = cache();
    if (auto it = c.templates.find(path); it != c.templates.end()) {
        return it->second.get();
    }
    std::string fileName = WithExtension(path, ".json");
    fs::path file = Paths::FindAsset(fileName);
    if (file.empty()) {
        *why = "no such template";
        return nullptr;
    }
    // If A embeds B and B embeds A, the list holds A and B when A is asked for again, and the load
    // stops here instead of recursing without end.
    if (std::find(c.loadingTemplates.begin(), c.loadingTemplates.end(), path) != c.loadingTemplates.end()) {
        *why = "the template embeds itself";
        return nullptr;
    }
    std::optional<std::string> text = ReadFile(file);
    if (!text) {
        *why = fileName + ": cannot be read";
        return nullptr;
    }
    json doc;
    try {
        doc = json::parse(*text);
    } catch (const json::exception& e) {
        *why = fileName + ": malformed JSON: " + e.what();
        return nullptr;
    }

    // The copy's root is named after the file, whatever the file calls it.
    size_t slash = path.find_last_of('/');
    // "ui/menu/Shop" gives "Shop"; a path without a slash is used whole.
    std::string rootName = slash == std::string::npos ? path : path.substr(slash + 1);
    c.loadingTemplates.push_back(path);
    TemplateParser parser(fileName, EmbedLoader);
    TemplateNode root;
    bool ok = parser.ParseRoot(doc, rootName, root);
    // Nested loads push and pop their own paths in pairs, so the last element is this path again.
    // It goes before the result is checked, so a failed parse does not leave the path marked as
    // loading.
    c.loadingTemplates.pop_back();
    if (!ok) {
        *why = parser.error();
        return nullptr;
    }
    auto owned = std::make_unique<Template>(path, std::move(root));
    const Template* raw = owned.get();
    c.templates.emplace(path, std::move(owned));
    return raw;
}

/// The size from the header of a PNG or QOI image.
bool ReadImageSize(const fs::path& file, int& width, int& height) {
    std::ifstream in(file, std::ios::binary);
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    const auto got = in.gcount();
    // Both formats store sizes with the high byte first: 00 00 02 00 is 512.
    auto be32 = [&](int at) {
        return static_cast<int>((uint32_t{header[at]} << 24) | (uint32_t{header[at + 1]} << 16) |
                                (uint32_t{header[at + 2]} << 8) | uint32_t{header[at + 3]});
    };
    // A QOI header is 14 bytes long, with the width at byte 4 and the height at byte 8.
    if (got >= 14 && std::string_view(reinterpret_cast<char*>(header), 4) == "qoif") {
        width = be32(4);
        height = be32(8);
        return width > 0 && height > 0;
    }
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // A PNG has its 8-byte signature, then the IHDR chunk's length and name, then the width at
    // byte 16 and the height at byte 20, so 24 bytes are enough.
    if (got < 24 || !std::equal(kSignature, kSignature + 8, header) ||
        std::string_view(reinterpret_cast<char*>(header + 12), 4) != "IHDR") {
        return false;
    }
    width = be32(16);
    height = be32(20);
    return true;
}

// Demands exactly count numbers. On failure, out may already hold the leading ones, so callers
// give up on the whole sheet.
bool ReadFloats(const json& j, float* out, size_t count) {
    if (!j.is_array() || j.size() != count) {
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        if (!j[i].is_number()) {
            return false;
        }
        out[i] = j[i].get<float>();
    }
    return true;
}

/// Reads a cooked slice list; an empty string on success, else the fault.
std::string ParseSheet(const json& doc, const fs::path& jsonFile, SheetEntry& entry) {
    SpriteSheet& sheet = *entry.sheet;
    if (!doc.is_object() || !doc.contains("image") || !doc["image"].is_string() || !doc.contains("sprites") ||
        !doc["sprites"].is_array()) {
        return "a sheet needs an \"image\" file name and a \"sprites\" list";
    }
    // The image name is taken relative to the folder of the sheet's JSON file.
    sheet.imageFile = (jsonFile.parent_path() / doc["image"].get<std::string>()).string();
    // Sizes given in the JSON spare opening the image; the header is read only when either is
    // missing or not an integer.
    if (doc.contains("width") && doc.contains("height") && doc["width"].is_number_integer() &&
        doc["height"].is_number_integer()) {
        sheet.width = doc["width"].get<int>();
        sheet.height = doc["height"].get<int>();
    } else if (!ReadImageSize(sheet.imageFile, sheet.width, sheet.height)) {
        return "no width and height, and the image " + sheet.imageFile + " is not a readable PNG or QOI";
    }
    const json& list = doc["sprites"];
    sheet.sprites.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        const json& s = list[i];
        std::string where = "sprite " + std::to_string(i);
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) {
            return where + " needs a \"name\"";
        }
        Sprite sprite;
        sprite.sheet = &sheet;
        // Equals the position in the list, because each sprite that passes the checks is appended
        // and any fault ends the parse.
        sprite.index = static_cast<int>(i);
        sprite.name = s["name"].get<std::string>();
        where += " (" + sprite.name + ")";
        float rect[4];
        const char* keys[4] = {"x", "y", "w", "h"};
        for (int k = 0; k < 4; ++k) {
            if (!s.contains(keys[k]) || !s[keys[k]].is_number()) {
                return where + " needs a number \"" + keys[k] + "\"";
            }
            rect[k] = s[keys[k]].get<float>();
        }
        sprite.rect = {rect[0], rect[1], rect[2], rect[3]};
        // Touching the edge is allowed: in a 256 wide image, x 200 with w 56 fits and w 57 is
        // refused.
        if (rect[2] < 0 || rect[3] < 0 || rect[0] < 0 || rect[1] < 0 || rect[0] + rect[2] > sheet.width ||
            rect[1] + rect[3] > sheet.height) {
            return where + " lies outside the " + std::to_string(sheet.width) + "x" +
                   std::to_string(sheet.height) + " image";
        }
        if (s.contains("pivot")) {
            float p[2];
            if (!ReadFloats(s["pivot"], p, 2)) {
                return where + ": \"pivot\" must be [x, y]";
            }
            sprite.pivot = {p[0], p[1]};
        }
        // A sprite without a border keeps the default from Sprite.
        if (s.contains("border") && !ReadFloats(s["border"], sprite.border, 4)) {
            return where + ": \"border\" must be [left, bottom, right, top]";
        }
        entry.byName.emplace(sprite.name, sprite.index);  // the first of a repeated name wins
        sheet.sprites.push_back(std::move(sprite));
    }
    return {};
}

}  // namespace

const Template* Resources::LoadTemplate(std::string_view path) {
    std::string why;
    const Template* t = LoadTemplateWithReason(std::string(path), &why);
    // A missing file is left for the caller to judge, and only a template that exists but fails is
    // logged. The text must match the reason set in LoadTemplateWithReason.
    if (!t && why != "no such template") {
        log::Error("Template " + std::string(path) + " cannot be loaded: " + why);
    }
    return t;
}

const SpriteSheet* Resources::LoadSpriteSheet(std::string_view path) {
    Cache& c = cache();
    if (auto it = c.sheets.find(path); it != c.sheets.end()) {
        return it->second.sheet.get();
    }
    std::string fileName = WithExtension(path, ".json");
    fs::path file = Paths::FindAsset(fileName);
    if (file.empty()) {
        return nullptr;
    }
    std::optional<std::string> text = ReadFile(file);
    // This form of parse does not throw; malformed input comes back as a discarded value, tested
    // below.
    json doc = text ? json::parse(*text, nullptr, false) : json();
    if (!text || doc.is_discarded()) {
        log::Error("Sprite sheet " + file.string() +
                   " cannot be read: " + (text ? "malformed JSON" : "unreadable"));
        return nullptr;
    }
    SheetEntry entry;
    entry.sheet = std::make_unique<SpriteSheet>();
    entry.sheet->path = std::string(path);
    // On a fault the half-filled entry is dropped with this scope and never reaches the cache.
    if (std::string fault = ParseSheet(doc, file, entry); !fault.empty()) {
        log::Error("Sprite sheet " + file.string() + ": " + fault);
        return nullptr;
    }
    // Moving the entry into the map moves only the owning pointer, so this address and the
    // sprites' links to the sheet stay good.
    const SpriteSheet* raw = entry.sheet.get();
    c.sheets.emplace(std::string(path), std::move(entry));
    return raw;
}

// Takes "sheet", meaning its first sprite, or "sheet:key", split at the first colon. The key is
// tried as a name and then as an index, so a sprite named "3" wins over the one at index 3.
const Sprite* Resources::LoadSprite(std::string_view reference) {
    size_t colon = reference.find(':');
    std::string_view sheetPath = reference.substr(0, colon);
    const SpriteSheet* sheet = LoadSpriteSheet(sheetPath);
    const Sprite* found = nullptr;
    if (sheet) {
        if (colon == std::string_view::npos) {
            found = sheet->sprites.empty() ? nullptr : &sheet->sprites.front();
        } else {
            std::string_view key = reference.substr(colon + 1);
            // The entry must exist, since LoadSpriteSheet returned non-null and so has it in the
            // cache.
            const SheetEntry& entry = cache().sheets.find(sheetPath)->second;
            if (auto it = entry.byName.find(std::string(key)); it != entry.byName.end()) {
                found = &sheet->sprites[static_cast<size_t>(it->second)];
            } else {
                int index = -1;
                auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), index);
                // The whole key has to be a number within the list: "3a", "-1" and an index equal
                // to the sprite count are all refused.
                if (ec == std::errc() && end == key.data() + key.size() && index >= 0 &&
                    index < static_cast<int>(sheet->sprites.size())) {
                    found = &sheet->sprites[static_cast<size_t>(index)];
                }
            }
        }
    }
    if (!found) {
        log::Warning("Sprite not found : " + std::string(reference));
    }
    return found;
}

// A missing file gives nullopt silently; one that exists but cannot be read is logged as well.
std::optional<std::string> Resources::LoadText(std::string_view path) {
    fs::path file = Paths::FindAsset(WithExtension(path, ".txt"));
    if (file.empty()) {
        return std::nullopt;
    }
    std::optional<std::string> text = ReadFile(file);
    if (!text) {
        log::Error("Text asset " + file.string() + " cannot be read");
    }
    return text;
}

std::optional<json> Resources::LoadJson(std::string_view path) {
    fs::path file = Paths::FindAsset(WithExtension(path, ".json"));
    if (file.empty()) {
        return std::nullopt;
    }
    std::optional<std::string> text = ReadFile(file);
    if (!text) {
        log::Error("JSON asset " + file.string() + " cannot be read");
        return std::nullopt;
    }
    try {
        return json::parse(*text);
    } catch (const json::exception& e) {
        log::Error("JSON asset " + file.string() + " is malformed: " + e.what());
        return std::nullopt;
    }
}

fs::path Resources::SoundFile(std::string_view path) {
    // The order is the preference: a .wav wins over an .ogg with the same path.
    for (const char* ext : {".wav", ".ogg"}) {
        if (fs::path file = Paths::FindAsset(WithExtension(path, ext)); !file.empty()) {
            return file;
        }
    }
    return {};
}

bool Resources::Exists(std::string_view path) {
    for (const char* ext : {".json", ".txt", ".wav", ".ogg"}) {
        if (!Paths::FindAsset(WithExtension(path, ext)).empty()) {
            return true;
        }
    }
    return false;
}

// Frees the templates and sheets, so pointers to them or to their sprites must not be used
// afterwards. Assets of registered kinds live on while someone shares them, and their loaders stay
// registered.
void Resources::ClearCache() {
    Cache& c = cache();
    c.templates.clear();
    c.sheets.clear();
    for (auto& [type, kind] : c.kinds) {
        kind.cache.clear();
    }
}

void Resources::RegisterErased(std::type_index type, ErasedLoader load) {
    ErasedKind& kind = cache().kinds[type];
    kind.load = std::move(load);
    // Registering a type again replaces its loader, so what the former one produced is dropped.
    kind.cache.clear();
}

// Null when the type has no loader or the loader returns nothing. The null is not cached, so the
// loader is asked again next time.
std::shared_ptr<void> Resources::LoadErased(std::type_index type, std::string_view path) {
    auto it = cache().kinds.find(type);
    if (it == cache().kinds.end() || !it->second.load) {
        return nullptr;
    }
    // References into an unordered_map survive rehashing, so this one holds even if the loader
    // registers further types.
    ErasedKind& kind = it->second;
    if (auto hit = kind.cache.find(path); hit != kind.cache.end()) {
        return hit->second;
    }
    std::shared_ptr<void> loaded = kind.load(path);
    if (loaded) {
        kind.cache.emplace(std::string(path), loaded);
    }
    return loaded;
}

}  // namespace engine
