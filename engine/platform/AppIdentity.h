#pragma once

#include <string>
#include <vector>

#include "engine/physics/Layers.h"

namespace engine {

/// What the engine needs to know about the game it runs, told once at boot. The engine keeps no
/// defaults for any of it: using one before the game set it is fatal.
struct AppIdentity {
    /// The window's title.
    std::string title;
    /// The folder of the player's files under the user's data directory, and the log file's name
    /// in it (`<name>.log`): one path component.
    std::string dataDirName;
    /// The game's named layers (Layers::kFirstGameLayer to 31), beside the engine's own.
    std::vector<NamedLayer> layers;
};

/// Tells the engine who the game is: the window title, the data folder's name (Paths::SetAppName)
/// and the layer names (Layers::SetGameLayers). Call it before the first window, data directory or
/// layer name; calling it again replaces everything. Fatal on an empty title or name, and on a
/// layer table Layers::SetGameLayers refuses.
void SetAppIdentity(const AppIdentity& identity);
/// Forgets the identity (tests): every part of it is unset again.
void ClearAppIdentity();
/// The window title the game gave; fatal when it gave none.
const std::string& AppTitle();

}  // namespace engine
