#pragma once

#include <string>
#include <string_view>

#include "engine/resource/TemplateNode.h"

namespace engine {

class GameObject;
class RectTransform;

/// A parsed object template ("Prefabs/UI/Popup/Popup_Shop"). Templates are parsed once and kept by
/// Resources for the whole run; copies are made with Instantiate. Format: docs/templates.md.
class Template {
public:
    Template(std::string path, TemplateNode root);

    /// Resource path without extension: "Prefabs/UI/Popup/Popup_Shop".
    const std::string& path() const { return path_; }
    /// The file name, which is also the root object's name: "Popup_Shop".
    const std::string& name() const { return root_.name; }
    const TemplateNode& root() const { return root_; }
    /// True when the root object carries a component of the type (e.g. the pool marker "Poolable").
    bool HasComponent(std::string_view type) const { return root_.HasComponent(type); }
    int objectCount() const { return objectCount_; }

    /// Makes a copy under `parent` (null: a root of the active scene), named exactly like the
    /// template. The whole tree is built before any of its behaviours wakes (TemplateBuilder).
    GameObject* Instantiate(RectTransform* parent = nullptr) const;

private:
    std::string path_;
    TemplateNode root_;
    int objectCount_ = 0;
};

}  // namespace engine
