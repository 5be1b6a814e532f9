#pragma once

#include "game/present/BaseScene.h"

/// The controller of the lobby scene: the currency request, the lobby screen, the lobby's managers
/// and, when today's gift has not been taken, the attendance popup.
class LobbyScene : public BaseScene {
public:
    const char* TypeName() const override { return "LobbyScene"; }

    void Init() override;
    void Clear() override;
};
