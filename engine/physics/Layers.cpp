/*
 * Keeps one process-wide table of 32 layer names and translates between names and numbers. The
 * engine's names fill the low slots when the table is first used; SetGameLayers fills the rest and
 * sets a flag. Both lookups read that flag, so a question about an unset game layer ends in a
 * fatal error instead of an ordinary "not found".
 */
#include "engine/physics/Layers.h"

#include <array>

#include "engine/log/Log.h"

namespace engine {

namespace {

// The position is the layer number. Slot 3 is deliberately blank, so LayerToName(3) answers "" and
// IsEngineName skips it.
constexpr std::array<std::string_view, Layers::kFirstGameLayer> kEngineNames = {
    "Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI",
};

struct LayerTable {
    std::array<std::string, Layers::kCount> names;
    bool gameSet = false;
};

LayerTable& table() {
    static LayerTable t = [] {
        LayerTable fresh;
        for (int i = 0; i < Layers::kFirstGameLayer; ++i) {
            fresh.names[static_cast<size_t>(i)] = kEngineNames[static_cast<size_t>(i)];
        }
        return fresh;
    }();
    return t;
}

bool IsEngineName(std::string_view name) {
    for (std::string_view n : kEngineNames) {
        if (!n.empty() && n == name) {
            return true;
        }
    }
    return false;
}

[[noreturn]] void Unset(const std::string& what) {
    log::Fatal("Layers: " + what +
               " asked for before the game named its layers (engine::SetAppIdentity at boot)");
}

}  // namespace

void Layers::SetGameLayers(std::span<const NamedLayer> layers) {
    // Builds the new table in a copy, so the live one changes only after every entry has passed
    // the checks.
    std::array<std::string, kCount> names = table().names;
    for (int i = kFirstGameLayer; i < kCount; ++i) {
        names[static_cast<size_t>(i)].clear();
    }
    for (const NamedLayer& l : layers) {
        const std::string which = "layer " + std::to_string(l.layer) + " \"" + l.name + "\"";
        if (l.layer < kFirstGameLayer || l.layer >= kCount) {
            log::Fatal("Layers: " + which + " is outside the game's layers " +
                       std::to_string(kFirstGameLayer) + " to " + std::to_string(kCount - 1));
        }
        if (l.name.empty() || IsEngineName(l.name)) {
            log::Fatal("Layers: " + which + " needs a name of its own");
        }
        if (!names[static_cast<size_t>(l.layer)].empty()) {
            log::Fatal("Layers: " + which + " is named twice");
        }
        for (const std::string& n : names) {
            if (n == l.name) {
                log::Fatal("Layers: " + which + " reuses a name");
            }
        }
        names[static_cast<size_t>(l.layer)] = l.name;
    }
    table().names = std::move(names);
    table().gameSet = true;
}

void Layers::ClearGameLayers() {
    for (int i = kFirstGameLayer; i < kCount; ++i) {
        table().names[static_cast<size_t>(i)].clear();
    }
    table().gameSet = false;
}

bool Layers::gameLayersSet() {
    return table().gameSet;
}

int Layers::NameToLayer(std::string_view name) {
    // Without this check, an empty name would match the first unnamed slot, layer 3.
    if (name.empty()) {
        return -1;
    }
    const LayerTable& t = table();
    for (int i = 0; i < kCount; ++i) {
        if (t.names[static_cast<size_t>(i)] == name) {
            return i;
        }
    }
    // Reached only when nothing matched, so engine names such as "Water" (4) resolve even before
    // the game names its layers.
    if (!t.gameSet) {
        Unset("the layer \"" + std::string(name) + "\"");
    }
    return -1;
}

std::string_view Layers::LayerToName(int layer) {
    if (layer < 0 || layer >= kCount) {
        return {};
    }
    const LayerTable& t = table();
    if (layer >= kFirstGameLayer && !t.gameSet) {
        Unset("the name of layer " + std::to_string(layer));
    }
    // The view points into the table's own string, so don't keep it across SetGameLayers or
    // ClearGameLayers.
    return t.names[static_cast<size_t>(layer)];
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    int mask = 0;
    for (std::string_view n : names) {
        int layer = Layers::NameToLayer(n);
        // Skips the -1 of an unknown name, which is no valid shift. For example, "Default" (0) and
        // "UI" (5) give 1 | 32 = 33.
        if (layer >= 0) {
            mask |= 1 << layer;
        }
    }
    return mask;
}

}  // namespace engine
