#pragma once

#include <string>

#include "engine/core/World.h"

class BaseScene;

/// The scene changes and the scene on screen.
// Filled in with the scenes and the lobby.
class SceneManagerEX {
public:
    void Clear() {}

    /// The name of the active scene; other parts test whether it contains "Lobby".
    const std::string& CurrentSceneName() const { return engine::World::Get().activeSceneName(); }

    BaseScene* CurrentScene = nullptr;
};
