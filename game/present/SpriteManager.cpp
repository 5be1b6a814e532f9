/*
 * Fills two lookup tables, sprite lists by name and guest animations by number, and answers
 * bounds-checked requests from them. Init has to run before the lookups find anything, and running
 * it again rebuilds both tables from scratch. Get goes through Sprites, so an unknown key and a
 * bad index both end in null.
 */
#include "game/present/SpriteManager.h"

#include <string>

#include "engine/resource/Resources.h"
#include "engine/ui/AnimatorController.h"
#include "game/present/ResourceManager.h"
#include "game/present/UiLinks.h"

namespace {

struct SheetRow {
    const char* key;
    const char* path;
};

// In the order they are loaded.
constexpr SheetRow kSheets[] = {
    {"Burns", "Sprites/Carpcake/Burns"},
    {"Pan", "Sprites/UI/UI_Pan"},
    {"Toppings", "Sprites/Carpcake/Toppings"},
    {"SkillBoxes", "Sprites/UI/UI_Skillbox"},
    {"Toggles", "Sprites/UI/UI_Toggle"},
    {"Icons", "Sprites/UI/UI_Icon"},
    {"Icon_Shelf", "Sprites/UI/Icon/UI_Icon_Burn"},
    {"Icon_Shelf_Outline", "Sprites/UI/Icon/UI_Icon_Burn_Outline"},
    {"Icon_Repair", "Sprites/UI/Icon/UI_Icon_Repair"},
    {"Icon_Cart", "Sprites/UI/Icon/UI_Icon_Cart"},
    {"Icon_Receipt", "Sprites/UI/Icon/UI_Icon_Receipt"},
    {"Icon_Goods", "Sprites/UI/Icon/UI_Icon_Goods"},
};

}  // namespace

void SpriteManager::Init() {
    // Clearing destroys the lists, so references from an earlier Sprites call must not be kept
    // across Init.
    spriteDict.clear();
    animDict.clear();
    const ResourceManager& resources = UiLinks::Resource();
    for (const SheetRow& row : kSheets) {
        spriteDict[row.key] = resources.LoadAll(row.path);
    }
    // Kinds run from 0 to 11, and the number ties together the key "Guest_0", its sheet and its
    // controller.
    for (int k = 0; k < kGuestKinds; ++k) {
        std::string n = std::to_string(k);
        spriteDict["Guest_" + n] = resources.LoadAll("Sprites/Guest/Guest_" + n);
        animDict[k] =
            engine::Resources::LoadShared<engine::AnimatorController>("Animations/Guest/Guest_" + n);
    }
}

const std::vector<const engine::Sprite*>& SpriteManager::Sprites(const std::string& key) const {
    // Static, so that the reference returned for an unknown key stays valid after the call.
    static const std::vector<const engine::Sprite*> none;
    auto it = spriteDict.find(key);
    return it != spriteDict.end() ? it->second : none;
}

const engine::Sprite* SpriteManager::Get(const std::string& key, int index) const {
    const auto& list = Sprites(key);
    // With three sprites, 0 to 2 are answered, while -1 and 3 give null.
    return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<size_t>(index)] : nullptr;
}
