#pragma once

#include "game/cooking/Carpcake.h"

/// The marker of a pastry that the selected guest's order would take
/// ("UI/SubItem/ShelfCarpcake_Outline"): its outline in the child "Img_Icon".
class ShelfCarpcake_Outline : public Carpcake {
public:
    const char* TypeName() const override { return "ShelfCarpcake_Outline"; }

    /// Outline "Icon_Shelf_Outline"[1 for EXCELLENT, else 0] at the sprite's own size.
    void Rendering(BurnManager::BurnState s) override;

protected:
    void Awake() override;
};
