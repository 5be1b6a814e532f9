#pragma once

#include <initializer_list>
#include <string_view>

namespace engine {

/// The named object layers: "Default" 0, "TransparentFX" 1, "Ignore Raycast" 2, "Water" 4,
/// "UI" 5, and the game's touch layers "Pan" 6, "Burn" 7, "Topping" 8, "Guest" 9. Templates name
/// an object's layer; code turns names into numbers here.
class Layers {
public:
    static constexpr int kCount = 32;
    /// -1 for a name that is not a layer.
    static int NameToLayer(std::string_view name);
    /// "" for a layer without a name.
    static std::string_view LayerToName(int layer);
};

/// A set of layers as bits (bit n = layer n).
struct LayerMask {
    int value = 0;

    static constexpr int kEverything = -1;
    /// The mask of the named layers; names that are not layers add nothing.
    static int GetMask(std::initializer_list<std::string_view> names);
    static int NameToLayer(std::string_view name) { return Layers::NameToLayer(name); }
    static std::string_view LayerToName(int layer) { return Layers::LayerToName(layer); }
    constexpr bool Contains(int layer) const {
        return layer >= 0 && layer < 32 && (value & (1 << layer)) != 0;
    }
};

}  // namespace engine
