#pragma once

#include "game/present/UI_Base.h"

/// A view on UIManager's popup stack. Only the top popup can close.
class UI_Popup : public UI_Base {
public:
    /// Gives the popup its own canvas, sorted above the popups opened before it.
    void Init() override;
    /// Asks the manager to close this popup (refused unless it is on top).
    virtual void ClosePopupUI();
};
