#pragma once

#include "engine/routine/Routine.h"
#include "game/present/BaseScene.h"

/// The loading scene: the title screen, and the sound channels. A player who has signed in on this
/// machine before (a local profile exists) is signed in by itself at the next frame; a new player,
/// or one whose profile cannot be read, gets the sign-in popup on top.
class LoadingScene : public BaseScene {
public:
    const char* TypeName() const override { return "LoadingScene"; }

    void Init() override;
    /// Stops this object's routines and every tween.
    void Clear() override;

private:
    engine::Routine SignInByItself();
};
