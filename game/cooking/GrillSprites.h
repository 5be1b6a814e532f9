#pragma once

namespace engine {
struct Sprite;
}

/// The sprite tables that the grill and the shelf draw from, by index: "Burns" (bake state),
/// "Pan" (PenController::SpriteState), "Icon_Shelf" (bake state − 1) and "Icon_Shelf_Outline"
/// (1 for EXCELLENT, else 0).
class GrillSprites {
public:
    enum class Table { Burns, Pan, Icon_Shelf, Icon_Shelf_Outline };

    /// Sprite `index` of the table; none (logged) when the sheet or the index is missing.
    static const engine::Sprite* Get(Table table, int index);
    /// The sheet path of a table ("Sprites/Carpcake/Burns").
    static const char* Path(Table table);
};
