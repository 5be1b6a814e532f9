#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace engine {

/// A layer the game names, from Layers::kFirstGameLayer to 31.
struct NamedLayer {
    int layer = 0;
    std::string name;
};

/// The named object layers. The engine's own are "Default" 0, "TransparentFX" 1, "Ignore Raycast"
/// 2, "Water" 4 and "UI" 5; the game names the rest at boot (SetAppIdentity, or SetGameLayers
/// directly). Templates name an object's layer; code turns names into numbers here. Asking for a
/// name or a number that is not the engine's own before the game named its layers is fatal: a
/// lookup must never quietly answer "no such layer" because the boot forgot a step.
class Layers {
public:
    static constexpr int kCount = 32;
    static constexpr int kFirstGameLayer = 6;

    /// Replaces the game's layer names. Fatal when a number is outside kFirstGameLayer..31, or a
    /// number or name is given twice, or a name is empty or one of the engine's own.
    static void SetGameLayers(std::span<const NamedLayer> layers);
    /// Forgets the game's names (tests), so lookups beyond the engine's own are fatal again.
    static void ClearGameLayers();
    static bool gameLayersSet();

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
