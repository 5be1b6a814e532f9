#pragma once

#include "game/present/BaseScene.h"

/// The loading scene: the title screen with the sign-in popup on top, and the sound channels.
class LoadingScene : public BaseScene {
public:
    const char* TypeName() const override { return "LoadingScene"; }

    void Init() override;
    /// Stops this object's routines and every tween.
    void Clear() override;
};
