/*
 * Loads scenes by name: Load gets the parsed roots from Parse, hands each one to a TemplateBuilder
 * and calls Finish once after the last. Parse reads and checks the JSON file on the first request
 * and keeps the result in the map behind scenes(), so later loads of that name skip the file until
 * ClearCache. Install registers Load as the World's scene loader.
 */
#include "engine/scene/SceneLoader.h"

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "engine/core/World.h"
#include "engine/files/Paths.h"
#include "engine/log/Log.h"
#include "engine/resource/Resources.h"
#include "engine/resource/Template.h"
#include "engine/resource/TemplateBuilder.h"
#include "engine/resource/TemplateParser.h"

namespace engine {

namespace {

struct SceneFile {
    std::string fileName;
    std::vector<TemplateNode> roots;
};

// Inserting into a std::map does not move its other entries, so a pointer from Parse stays valid
// until ClearCache.
std::map<std::string, SceneFile, std::less<>>& scenes() {
    static std::map<std::string, SceneFile, std::less<>> map;
    return map;
}

const Template* Embed(const std::string& path, std::string* why) {
    const Template* t = Resources::LoadTemplate(path);
    if (!t) {
        *why = "no such template, or it cannot be loaded (see above)";
    }
    return t;
}

// Returns null after logging the reason. Failures are not cached, so the next request looks for
// the file again.
const SceneFile* Parse(const std::string& name) {
    if (auto it = scenes().find(name); it != scenes().end()) {
        return &it->second;
    }
    // The name "Shop/Main" gives "Scenes/Shop/Main.json".
    std::string fileName = "Scenes/" + name + ".json";
    std::filesystem::path file = Paths::FindAsset(fileName);
    if (file.empty()) {
        log::Error("Scene " + name + " not found (" + fileName + ")");
        return nullptr;
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text.str());
    } catch (const nlohmann::json::exception& e) {
        log::Error(fileName + ": malformed JSON: " + e.what());
        return nullptr;
    }
    if (!doc.is_object() || !doc.contains("roots") || !doc["roots"].is_array()) {
        log::Error(fileName + ": a scene must be an object with a \"roots\" list");
        return nullptr;
    }
    // Roots collect in a local first, so one bad root rejects the whole scene before anything is
    // cached or built.
    SceneFile scene;
    scene.fileName = fileName;
    TemplateParser parser(fileName, Embed);
    for (const nlohmann::json& j : doc["roots"]) {
        TemplateNode node;
        if (!parser.ParseNode(j, "", node)) {
            log::Error(parser.error());
            return nullptr;
        }
        if (node.name.empty()) {
            log::Error(fileName + ": every root needs a \"name\" or a \"template\"");
            return nullptr;
        }
        scene.roots.push_back(std::move(node));
    }
    return &scenes().emplace(name, std::move(scene)).first->second;
}

}  // namespace

void SceneLoader::Install() {
    World::Get().SetSceneLoader([](const std::string& name) { return Load(name); });
}

bool SceneLoader::Load(const std::string& sceneName) {
    const SceneFile* scene = Parse(sceneName);
    if (!scene) {
        return false;
    }
    TemplateBuilder builder(scene->fileName);
    for (const TemplateNode& root : scene->roots) {
        builder.Build(root, nullptr);
    }
    builder.Finish();
    return true;
}

// Destroys the nodes that Load iterates over, so it must not run while a scene is being built.
void SceneLoader::ClearCache() {
    scenes().clear();
}

}  // namespace engine
