#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace engine {
class Button;
}

/// Small helpers that views share.
class Util {
public:
    /// The component T of `root` or of a descendant whose object is named `name` (any name when
    /// empty). Recursive: `root` and its active descendants, parents before children, depth first.
    /// Not recursive: the direct children of `root` in order, active or not. None when `root` is.
    template <class T>
    static T* FindChild(engine::GameObject* root, std::string_view name = {}, bool recursive = false) {
        if (!root) {
            return nullptr;
        }
        if (recursive) {
            return FindInTree<T>(*root, name);
        }
        for (const auto& child : root->children()) {
            if (!child->IsAlive() || (!name.empty() && child->name() != name)) {
                continue;
            }
            if (T* t = child->GetComponent<T>()) {
                return t;
            }
        }
        return nullptr;
    }
    /// The object of FindChild<RectTransform>, or none.
    static engine::GameObject* FindChild(engine::GameObject* root, std::string_view name = {},
                                         bool recursive = false);

    template <class T>
    static T* GetOrAddComponent(engine::GameObject* object) {
        return object ? object->GetOrAddComponent<T>() : nullptr;
    }

    /// "#FFDF92", "FFDF92", "0xFFDF92" (opaque) or "FFDF9280" (alpha from the last two digits).
    /// Unreadable digits count as 0 and are reported.
    static engine::Color hexToColor(std::string_view hex);
    /// Rich-text colouring: "<color=#" + hexCode + ">" + word + "</color>" (hexCode without "#").
    static std::string ChangeColorWord(std::string_view hexCode, std::string_view word);
    /// 1234567 → "1,234,567"; the minus sign stays in front.
    static std::string GetThousandCommaText(int value);
    static std::string GetThousandCommaText(int64_t value);
    /// Sets the target frame rate clamped to 0 … 60, stores it as the preference "FPS" and saves.
    static void SetGameFrame(int target);
    /// Locks or unlocks a button: a locked button's image takes no touches and the button is not
    /// interactable. Nothing for none.
    static void SetTouchable(engine::Button* button, bool touchable);

private:
    template <class T>
    static T* FindInTree(engine::GameObject& node, std::string_view name) {
        if (!node.activeInHierarchy() || !node.IsAlive()) {
            return nullptr;
        }
        if (name.empty() || node.name() == name) {
            if (T* t = node.GetComponent<T>()) {
                return t;
            }
        }
        for (const auto& child : node.children()) {
            if (T* t = FindInTree<T>(*child, name)) {
                return t;
            }
        }
        return nullptr;
    }
};
