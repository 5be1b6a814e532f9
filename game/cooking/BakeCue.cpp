/*
 * Maps a bake state and the contrast setting to a sprite of the cue sheet, with an empty name
 * standing for a state that has no mark.
 */
#include "game/cooking/BakeCue.h"

#include <string_view>

#include "engine/resource/Resources.h"
#include "game/present/lang/ReadingPrefs.h"

namespace bake_cue {
namespace {

constexpr std::string_view kSheet = "Sprites/Carpcake/BakeCues";

}  // namespace

std::string SpriteName(BurnManager::BurnState state, bool highContrast) {
    using S = BurnManager::BurnState;
    const char* name = nullptr;
    switch (state) {
        case S::VLOW:
            name = "VeryLow";
            break;
        case S::LOW:
            name = "Low";
            break;
        case S::GOOD:
            name = "Good";
            break;
        case S::BURNT:
            name = "Burnt";
            break;
        case S::VBURNT:
            name = "VeryBurnt";
            break;
        case S::EXCELLENT:
            name = "Excellent";
            break;
        // These states return here, so `name` is set whenever the last line builds a string from
        // it. A new state needs a case of its own.
        case S::DOUGH:
        case S::NONE:
            return {};
    }
    return std::string(name) + (highContrast ? "_HC" : "");
}

const engine::Sprite* For(BurnManager::BurnState state) {
    const std::string name = SpriteName(state, reading::HighContrast());
    // Joins sheet and sprite with a colon, as in "Sprites/Carpcake/BakeCues:Good_HC".
    return name.empty() ? nullptr : engine::Resources::LoadSprite(std::string(kSheet) + ":" + name);
}

}  // namespace bake_cue
