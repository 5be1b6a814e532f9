#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>

namespace engine {

class Template;
struct Sprite;
struct SpriteSheet;

/// Assets by path without extension, relative to the asset root (Paths::AssetRoot, with the source
/// assets as a fallback for text files during development). What is loaded stays loaded for the
/// run, so callers may keep plain pointers to templates, sheets and sprites.
///
/// A missing asset answers null without a message (callers decide what a miss means); a malformed
/// one answers null after an error naming the file and the fault.
class Resources {
public:
    /// "Prefabs/UI/Popup/Popup_Shop" → Prefabs/UI/Popup/Popup_Shop.json, parsed once.
    static const Template* LoadTemplate(std::string_view path);
    /// "Sprites/UI/UI_Kit" → the cooked Sprites/UI/UI_Kit.json slice list and its PNG.
    static const SpriteSheet* LoadSpriteSheet(std::string_view path);
    /// "Sprites/UI/UI_Kit:Panel" (by name), "Sprites/UI/UI_Kit:3" (by index when no sprite has that
    /// name) or "Sprites/UI/UI_Kit" (the first sprite). A miss is logged as a warning.
    static const Sprite* LoadSprite(std::string_view reference);
    /// A text asset: "UpdateList/UpdateList" → UpdateList/UpdateList.txt.
    static std::optional<std::string> LoadText(std::string_view path);
    /// "TitleData/TitleData" → TitleData/TitleData.json, parsed (not cached). Malformed: logged, none.
    static std::optional<nlohmann::json> LoadJson(std::string_view path);
    /// The cooked sound file of "Sounds/SFX/Click" (.wav, else .ogg); empty when there is none.
    static std::filesystem::path SoundFile(std::string_view path);
    /// True when some asset kind exists at the path (template or JSON, sheet, text, sound).
    static bool Exists(std::string_view path);

    /// Another asset kind, loaded by the function its owner registers (audio clips, animator
    /// controllers). Results are cached by path; a null result is not cached.
    template <class T>
    static void RegisterLoader(std::function<std::shared_ptr<T>(std::string_view path)> load) {
        RegisterErased(typeid(T), [load = std::move(load)](std::string_view p) -> std::shared_ptr<void> {
            return load(p);
        });
    }
    /// Null when no loader is registered for T or the asset is missing.
    template <class T>
    static const T* Load(std::string_view path) {
        return LoadShared<T>(path).get();
    }
    /// The same, sharing ownership with the cache (the asset then outlives ClearCache).
    template <class T>
    static std::shared_ptr<T> LoadShared(std::string_view path) {
        return std::static_pointer_cast<T>(LoadErased(typeid(T), path));
    }

    /// Forgets every cached asset. Only for tests and tools: pointers handed out before die.
    static void ClearCache();

private:
    using ErasedLoader = std::function<std::shared_ptr<void>(std::string_view)>;
    static void RegisterErased(std::type_index type, ErasedLoader load);
    static std::shared_ptr<void> LoadErased(std::type_index type, std::string_view path);
};

}  // namespace engine
