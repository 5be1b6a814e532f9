#pragma once

#include "game/present/BaseScene.h"

/// The controller of the tutorial scene: shows the tutorial screen, then starts the day's managers
/// and the tutorial itself.
class TutorialScene : public BaseScene {
public:
    const char* TypeName() const override { return "TutorialScene"; }

    void Init() override;
    void Clear() override;
};
