#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class RectTransform;

/// The transform values a template sets. Fields that a template leaves out keep the engine's
/// defaults (or, for an embedded template, the values of the embedded root).
struct TemplateRect {
    enum Field : uint8_t {
        AnchorMin = 1 << 0,
        AnchorMax = 1 << 1,
        Pivot = 1 << 2,
        AnchoredPosition = 1 << 3,
        SizeDelta = 1 << 4,
        Rotation = 1 << 5,
        Scale = 1 << 6,
    };
    uint8_t set = 0;
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{};
    Vector2 sizeDelta{100, 100};
    Vector3 rotation{};
    Vector3 scale{1, 1, 1};

    /// Takes every field that `over` sets.
    void Merge(const TemplateRect& over);
    void ApplyTo(RectTransform& rect) const;
};

struct TemplateComponent {
    std::string type;
    /// The component's object in the file without its "type"; handed to the type's reader.
    nlohmann::json settings;
};

/// One object of a parsed template: embedded templates are already expanded into their trees.
struct TemplateNode {
    std::string name;
    bool active = true;
    std::string tag = "Untagged";
    int layer = 0;
    TemplateRect rect;
    std::vector<TemplateComponent> components;
    std::vector<TemplateNode> children;
    /// Set on the root of an embedded template: the references of its components ("Viewport/Content")
    /// are paths from this object, not from the outer template's root.
    bool embeddedRoot = false;

    bool HasComponent(std::string_view type) const;
    /// This node and all below it.
    int CountObjects() const;
};

}  // namespace engine
