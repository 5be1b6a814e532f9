#pragma once

#include "game/present/BaseScene.h"

/// The controller of the game scene: shows the game screen, then starts the day's managers.
class GameScene : public BaseScene {
public:
    const char* TypeName() const override { return "GameScene"; }

    void Init() override;
    void Clear() override;
};
