#pragma once

#include <string>

namespace engine {

/// Fills the world from scene files: "Lobby" → assets/Scenes/Lobby.json, an object whose "roots"
/// list holds root objects in the template format (docs/templates.md), usually embedded templates
/// ({"template": "UI/UI_Root"}). Scene files are parsed once and kept.
class SceneLoader {
public:
    /// Makes this the world's scene loader (World::SetSceneLoader).
    static void Install();
    /// Builds the scene's roots now; false (after logging why) when the file is missing or malformed.
    static bool Load(const std::string& sceneName);
    /// Forgets parsed scene files (tests that write their own scenes).
    static void ClearCache();
};

}  // namespace engine
