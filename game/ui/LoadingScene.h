#pragma once

#include <functional>

#include "game/ui/BaseScene.h"

/// The loading scene: the title screen with the sign-in popup on top, and the sound channels.
class LoadingScene : public BaseScene {
public:
    const char* TypeName() const override { return "LoadingScene"; }

    void Init() override;
    /// Stops this object's routines and every tween.
    void Clear() override;

    /// `SoundManager.Init()`: the sound channels and their volumes; set by the sound's owner.
    static inline std::function<void()> initSound;
};
