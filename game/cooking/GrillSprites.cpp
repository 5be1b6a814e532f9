/*
 * Turns a table and an index into a sprite of that table's sheet, with Path naming the sheet for
 * Get. The result points into the sheet's own list, so it is good only while the sheet stays
 * loaded.
 */
#include "game/cooking/GrillSprites.h"

#include <string>

#include "engine/log/Log.h"
#include "engine/resource/Resources.h"
#include "engine/resource/Sprite.h"

const char* GrillSprites::Path(Table table) {
    switch (table) {
        case Table::Burns:
            return "Sprites/Carpcake/Burns";
        case Table::Pan:
            return "Sprites/UI/UI_Pan";
        case Table::Icon_Shelf:
            return "Sprites/UI/Icon/UI_Icon_Burn";
        case Table::Icon_Shelf_Outline:
            return "Sprites/UI/Icon/UI_Icon_Burn_Outline";
    }
    return "";
}

const engine::Sprite* GrillSprites::Get(Table table, int index) {
    // Sheets stay loaded for the run, so a lookup after the first is a cache hit.
    const engine::SpriteSheet* sheet = engine::Resources::LoadSpriteSheet(Path(table));
    // The null test comes first because the size is read from the sheet. A sheet of 6 sprites
    // accepts 0 to 5.
    if (!sheet || index < 0 || index >= static_cast<int>(sheet->sprites.size())) {
        engine::log::Error(std::string("GrillSprites: no sprite ") + std::to_string(index) + " in " +
                           Path(table));
        return nullptr;
    }
    return &sheet->sprites[static_cast<size_t>(index)];
}
