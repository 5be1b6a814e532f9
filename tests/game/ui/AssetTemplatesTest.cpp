#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/files/Paths.h"
#include "engine/resource/Resources.h"
#include "engine/resource/Template.h"
#include "engine/ui/AnimatorController.h"
#include "game/present/SpriteManager.h"
#include "game/state/Define.h"
#include "tests/support/Harness.h"
#include "tests/support/MissingAssets.h"

namespace fs = std::filesystem;

namespace {

/// Every shipped template, as "Prefabs/…" paths.
std::vector<std::string> ShippedTemplates() {
    fs::path prefabs = engine::Paths::SourceAssetRoot() / "Prefabs";
    std::vector<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(prefabs)) {
        if (entry.is_regular_file() && entry.path().extension() == ".json") {
            paths.push_back("Prefabs/" +
                            fs::relative(entry.path(), prefabs).replace_extension().generic_string());
        }
    }
    return paths;
}

/// What the game's code asks for by name: templates, sprites and sprite sheets, sounds, animator
/// controllers. Read from the sources, so a name typed into code is checked before a player reaches
/// the screen that asks for it.
struct Requests {
    std::set<std::string> templates;  // "Prefabs/UI/Popup/Popup_Shop"
    std::set<std::string> sprites;    // "Sprites/UI/UI_Kit" or "Sprites/UI/UI_Kit:Panel"
    std::set<std::string> sounds;     // "Sounds/SFX/Grilled"
    std::set<std::string> animators;  // "Animations/Guest/Guest_0"
};

void Expand(std::set<std::string>& into, const std::string& literal) {
    // A literal ending in "_" is the stem of a numbered family (the twelve guests).
    if (!literal.empty() && literal.back() == '_') {
        for (int k = 0; k < SpriteManager::kGuestKinds; ++k) {
            into.insert(literal + std::to_string(k));
        }
    } else {
        into.insert(literal);
    }
}

/// The string literals of a source file (escapes left as they are: asset names have none).
std::vector<std::string> Literals(const std::string& code) {
    std::vector<std::string> out;
    for (size_t i = 0; i < code.size(); ++i) {
        if (code[i] == '/' && i + 1 < code.size() && code[i + 1] == '/') {
            i = code.find('\n', i);  // a comment may mention a name that is not asked for
            if (i == std::string::npos) {
                break;
            }
        } else if (code[i] == '\'' && i + 2 < code.size()) {
            i += code[i + 1] == '\\' ? 3 : 2;  // a character literal such as '"'
        } else if (code[i] == '"') {
            size_t end = i + 1;
            while (end < code.size() && code[end] != '"') {
                end += code[end] == '\\' ? 2 : 1;
            }
            out.push_back(code.substr(i + 1, end - i - 1));
            i = end;
        }
    }
    return out;
}

bool IsIdentifierChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

void ReadSource(const fs::path& file, Requests& out) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const std::string code = text.str();

    for (const std::string& s : Literals(code)) {
        const bool isName = std::all_of(s.begin(), s.end(), [](char c) {
            return IsIdentifierChar(c) || c == '/' || c == ':' || c == '-';
        });
        if (s.empty() || s.back() == '/' || !isName) {
            continue;  // a folder the code adds a view's name to (below), or a sentence
        }
        if (s.starts_with("Prefabs/")) {
            out.templates.insert(s);
        } else if (s.starts_with("UI/")) {
            out.templates.insert("Prefabs/" + s);
        } else if (s.starts_with("Popup_")) {
            out.templates.insert("Prefabs/UI/Popup/" + s);
        } else if (s.starts_with("Effect_")) {
            out.templates.insert("Prefabs/UI/Effect/" + s);
        } else if (s.starts_with("Sprites/")) {
            Expand(out.sprites, s);
        } else if (s.starts_with("Animations/")) {
            Expand(out.animators, s);
        } else if (s.starts_with("SFX/") || s.starts_with("BGM/")) {
            out.sounds.insert("Sounds/" + s);
        }
    }
    // Views shown under the name of their class: ShowSceneUI<Scene_Lobby>(), MakeSubItem<T>(parent, {}).
    const std::pair<const char*, const char*> kinds[] = {{"ShowSceneUI<", "Prefabs/UI/Scene/"},
                                                         {"ShowPopupUI<", "Prefabs/UI/Popup/"},
                                                         {"ShowEffectUI<", "Prefabs/UI/Effect/"},
                                                         {"MakeSubItem<", "Prefabs/UI/SubItem/"}};
    for (const auto& [call, folder] : kinds) {
        for (size_t at = code.find(call); at != std::string::npos; at = code.find(call, at + 1)) {
            if (at > 0 && IsIdentifierChar(code[at - 1])) {
                continue;
            }
            const size_t nameStart = at + std::string_view(call).size();
            size_t nameEnd = nameStart;
            while (nameEnd < code.size() && IsIdentifierChar(code[nameEnd])) {
                ++nameEnd;
            }
            const std::string view = code.substr(nameStart, nameEnd - nameStart);
            const size_t open = code.find('(', nameEnd);
            const size_t close = code.find(')', open);
            const std::string args = code.substr(open + 1, close - open - 1);
            if (view.empty() || view == "T" || view == "UI_Popup" || view == "UI_Scene" ||
                args.find('"') != std::string::npos) {
                continue;  // named by a literal (read above) or by its caller
            }
            const bool subItemNamedElsewhere = std::string_view(call) == "MakeSubItem<" &&
                                               args.find(',') != std::string::npos &&
                                               args.find("{}") == std::string::npos;
            if (!subItemNamedElsewhere) {
                out.templates.insert(folder + view);
            }
        }
    }
}

Requests ReadGameSources() {
    Requests out;
    const fs::path root = BUNGEO_SOURCE_DIR;
    for (const char* dir : {"game", "app"}) {
        for (const auto& entry : fs::recursive_directory_iterator(root / dir)) {
            const fs::path& p = entry.path();
            if (entry.is_regular_file() && (p.extension() == ".cpp" || p.extension() == ".h")) {
                ReadSource(p, out);
            }
        }
    }
    return out;
}

}  // namespace

// Every template the game ships must parse, with every component type registered: a typo in a
// file would otherwise only show when a player reaches that screen.
TEST(AssetTemplatesTest, EveryShippedTemplateLoads) {
    test::Harness h;
    const std::vector<std::string> paths = ShippedTemplates();
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        h.log().Clear();
        EXPECT_NE(engine::Resources::LoadTemplate(path), nullptr) << h.log().Text();
    }
    EXPECT_GT(paths.size(), 0u);
}

// Building a copy resolves what the template names: its sprites, embedded templates and animator
// controllers. None may be missing.
TEST(AssetTemplatesTest, EveryShippedTemplateBuildsWithEverySpriteItNames) {
    test::Harness h;
    for (const std::string& path : ShippedTemplates()) {
        SCOPED_TRACE(path);
        h.log().Clear();
        const engine::Template* t = engine::Resources::LoadTemplate(path);
        ASSERT_NE(t, nullptr);
        engine::GameObject* copy = t->Instantiate(nullptr);
        ASSERT_NE(copy, nullptr);
        for (const std::string& line : h.log().Lines()) {
            EXPECT_FALSE(test::IsMissingAssetLine(line)) << line;
        }
        engine::GameObject::DestroyImmediate(copy);
    }
}

// Every template, scene, sprite sheet, sprite, sound and animator controller that the code names has
// its asset.
TEST(AssetTemplatesTest, EveryAssetTheCodeAsksForExists) {
    test::Harness h;
    const Requests asked = ReadGameSources();
    EXPECT_GT(asked.templates.size(), 10u);
    EXPECT_GT(asked.sprites.size(), 10u);
    EXPECT_GT(asked.sounds.size(), 10u);
    for (const std::string& path : asked.templates) {
        EXPECT_NE(engine::Resources::LoadTemplate(path), nullptr) << "the code asks for " << path;
    }
    for (const std::string& reference : asked.sprites) {
        const size_t colon = reference.find(':');
        const std::string sheet = reference.substr(0, colon);
        EXPECT_NE(engine::Resources::LoadSpriteSheet(sheet), nullptr) << "the code asks for " << reference;
        if (colon != std::string::npos) {
            h.log().Clear();
            EXPECT_NE(engine::Resources::LoadSprite(reference), nullptr) << "the code asks for " << reference;
        }
    }
    for (const std::string& sound : asked.sounds) {
        EXPECT_FALSE(engine::Resources::SoundFile(sound).empty()) << "the code asks for " << sound;
    }
    for (const std::string& controller : asked.animators) {
        EXPECT_TRUE(engine::Resources::Exists(controller)) << "the code asks for " << controller;
    }
    for (Define::Scene scene :
         {Define::Scene::Loading, Define::Scene::Lobby, Define::Scene::Game, Define::Scene::Tutorial}) {
        const std::string name = std::string("Scenes/") + Define::SceneName(scene);
        std::optional<nlohmann::json> file = engine::Resources::LoadJson(name);
        ASSERT_TRUE(file.has_value()) << "no scene " << name;
        for (const nlohmann::json& root : file->value("roots", nlohmann::json::array())) {
            if (root.contains("template")) {
                const std::string path = "Prefabs/" + root["template"].get<std::string>();
                EXPECT_NE(engine::Resources::LoadTemplate(path), nullptr) << name << " asks for " << path;
            }
        }
    }
}
