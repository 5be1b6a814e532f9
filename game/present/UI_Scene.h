#pragma once

#include "game/present/UI_Base.h"

/// The one scene view of a screen (UIManager::sceneUI).
class UI_Scene : public UI_Base {
public:
    /// Gives the view its own canvas at sort order 0, under every popup.
    void Init() override;
};
