#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/resource/Resources.h"
#include "engine/resource/Sprite.h"
#include "engine/resource/Template.h"

namespace engine {
class GameObject;
class RectTransform;
}  // namespace engine

/// Loads assets by path and makes objects from templates, handing templates that carry the pool
/// marker to the pools (PoolManager, reached through UiLinks).
class ResourceManager {
public:
    /// An asset of kind T at `path` ("Prefabs/UI/Popup/Popup_Shop", "Sprites/UI/UI_Kit:Panel"), or
    /// none. For templates the pools are asked first for a pooled template of the path's last name.
    /// Kinds other than templates, sprites and sheets come from loaders registered with Resources.
    template <class T>
    const T* Load(std::string_view path) const {
        if constexpr (std::is_same_v<T, engine::Template>) {
            return LoadTemplate(path);
        } else if constexpr (std::is_same_v<T, engine::Sprite>) {
            return engine::Resources::LoadSprite(path);
        } else if constexpr (std::is_same_v<T, engine::SpriteSheet>) {
            return engine::Resources::LoadSpriteSheet(path);
        } else {
            return engine::Resources::Load<T>(path);
        }
    }
    /// Every sprite of the sheet at `path` in the sheet's order; empty when there is no such sheet.
    std::vector<const engine::Sprite*> LoadAll(std::string_view path) const;
    /// A text asset ("UpdateList/UpdateList").
    std::optional<std::string> LoadText(std::string_view path) const;

    /// A copy of "Prefabs/" + `path` under `parent` (none: the top of the scene), named like its
    /// template, or one from its pool when the template is pooled. A missing template logs
    /// "Failed to load prefab : " + path and answers none.
    engine::GameObject* Instantiate(std::string_view path, engine::RectTransform* parent = nullptr) const;
    /// A pooled object goes back to its pool; any other object is destroyed. Nothing for none.
    void Destroy(engine::GameObject* object) const;

private:
    const engine::Template* LoadTemplate(std::string_view path) const;
};
