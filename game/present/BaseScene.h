#pragma once

#include "engine/core/Component.h"
#include "game/state/Define.h"

/// The controller of a scene, on one object of each scene file. Its Init runs when the scene's
/// objects have been built (Awake); Clear runs when the scene is left.
class BaseScene : public engine::Behaviour {
public:
    Define::Scene SceneType() const { return sceneType; }

    /// Makes sure the scene has a pointer-event system ("@EventSystem" from "UI/EventSystem").
    /// Every subclass calls it first.
    virtual void Init();
    virtual void Clear() = 0;

protected:
    void Awake() override { Init(); }

    Define::Scene sceneType = Define::Scene::Unknown;
};
