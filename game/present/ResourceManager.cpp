/*
 * Resolves asset paths and turns templates into objects, letting the pools decide both ends of an
 * object's life. Instantiate fetches its template through Load, which asks the pools before the
 * resource loader, then pops a pooled copy or makes a new one. Destroy makes the matching choice
 * from the object itself, by looking for a Poolable on it.
 */
#include "game/present/ResourceManager.h"

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "game/present/UiLinks.h"
#include "game/state/PoolManager.h"
#include "game/state/Poolable.h"

using engine::GameObject;

const engine::Template* ResourceManager::LoadTemplate(std::string_view path) const {
    size_t slash = path.find_last_of('/');
    // "Prefabs/UI/Popup/Popup_Shop" gives "Popup_Shop"; a path without a slash is used whole. The
    // folder plays no part in the pool lookup.
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (const engine::Template* pooled = UiLinks::Pool().GetOriginal(name)) {
        return pooled;
    }
    return engine::Resources::LoadTemplate(path);
}

std::vector<const engine::Sprite*> ResourceManager::LoadAll(std::string_view path) const {
    std::vector<const engine::Sprite*> sprites;
    if (const engine::SpriteSheet* sheet = engine::Resources::LoadSpriteSheet(path)) {
        sprites.reserve(sheet->sprites.size());
        for (const engine::Sprite& s : sheet->sprites) {
            // These point into the loaded sheet rather than to copies, so they are valid only
            // while it is.
            sprites.push_back(&s);
        }
    }
    return sprites;
}

std::optional<std::string> ResourceManager::LoadText(std::string_view path) const {
    return engine::Resources::LoadText(path);
}

GameObject* ResourceManager::Instantiate(std::string_view path, engine::RectTransform* parent) const {
    // One buffer that keeps its capacity: handing out pooled copies allocates nothing.
    static std::string fullPath;
    fullPath.assign("Prefabs/");
    fullPath.append(path);
    const engine::Template* original = Load<engine::Template>(fullPath);
    if (!original) {
        engine::log::Error("Failed to load prefab : " + std::string(path));
        return nullptr;
    }
    // Tested on the template, before any copy exists.
    if (original->HasComponent("Poolable")) {
        return UiLinks::Pool().Pop(original, parent)->gameObject();
    }
    GameObject* copy = original->Instantiate(parent);
    copy->SetName(original->name());
    return copy;
}

void ResourceManager::Destroy(GameObject* object) const {
    if (!object) {
        return;
    }
    if (Poolable* poolable = object->GetComponent<Poolable>()) {
        UiLinks::Pool().Push(poolable);
        return;
    }
    GameObject::Destroy(object);
}
