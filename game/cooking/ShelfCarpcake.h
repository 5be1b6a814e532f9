#pragma once

#include "game/cooking/Carpcake.h"

/// A pastry on the shelf ("UI/SubItem/ShelfCarpcake"): its icon in the child "Img_Icon".
class ShelfCarpcake : public Carpcake {
public:
    const char* TypeName() const override { return "ShelfCarpcake"; }

    /// Icon "Icon_Shelf"[s − 1] at the sprite's own size.
    void Rendering(BurnManager::BurnState s) override;

protected:
    void Awake() override;
};
