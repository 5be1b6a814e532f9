#pragma once

#include "engine/physics/Physics2D.h"

/// A game object that takes touches through InputManager's point query (the grill, the guests),
/// as opposed to UI buttons, which have their own event path.
class ITouchHandler {
public:
    virtual ~ITouchHandler() = default;
    /// Whether this object accepts the touch that hit it.
    virtual bool CheckTouch(const engine::RaycastHit2D& hit) = 0;
    /// Acts on the touch; also called by buttons that work the grill for the player.
    virtual void ActiveTouch() = 0;
};
