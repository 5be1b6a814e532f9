#pragma once

#include <string>

#include "engine/routine/Routine.h"
#include "game/state/Define.h"

class BaseScene;

/// The scene changes and the scene on screen.
class SceneManagerEX {
public:
    /// The scene-change routine (run on the root's routine runner by GameManager.ChangeScene):
    /// Managers.Clear, then the named scene replaces the current one; ends once it has been built.
    engine::Routine ChangeScene(Define::Scene scene);
    /// The current scene controller's Clear, then every tween stops.
    void Clear();

    /// The name of the active scene; other parts test whether it contains "Lobby".
    const std::string& CurrentSceneName() const;
    /// The scene controller of the loaded scene, or none.
    BaseScene* CurrentScene() const;
};
