/*
 * Translates layer names and numbers through one fixed table, and folds names into a bit mask.
 */
#include "engine/physics/Layers.h"

#include <array>

namespace engine {

namespace {

// The position is the layer number; slots after the last name are empty.
constexpr std::array<std::string_view, Layers::kCount> kNames = {
    "Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "Pan", "Burn", "Topping", "Guest",
};

}  // namespace

int Layers::NameToLayer(std::string_view name) {
    // Unnamed slots hold empty strings, so without this an empty name would match layer 3.
    if (name.empty()) {
        return -1;
    }
    for (int i = 0; i < kCount; ++i) {
        if (kNames[static_cast<size_t>(i)] == name) {
            return i;
        }
    }
    return -1;
}

std::string_view Layers::LayerToName(int layer) {
    if (layer < 0 || layer >= kCount) {
        return {};
    }
    return kNames[static_cast<size_t>(layer)];
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    int mask = 0;
    for (std::string_view n : names) {
        int layer = Layers::NameToLayer(n);
        if (layer >= 0) {
            // "UI" and "Pan" give 32 | 64 = 96.
            mask |= 1 << layer;
        }
    }
    return mask;
}

}  // namespace engine
