#pragma once

#include <string>

#include "game/cooking/BurnManager.h"

namespace engine {
struct Sprite;
}

/// The mark that tells a bake state by its shape, beside its colour: a ring (VLOW), a half disc
/// (LOW), a tick (GOOD), a warning triangle (BURNT), a cross (VBURNT) and a star (EXCELLENT), on a
/// cream disc, or white on black in the high-contrast look (preference "HighContrast"). Sheet
/// "Sprites/Carpcake/BakeCues"; the pans show it over their pastry, the price table beside each
/// state's price.
namespace bake_cue {

/// The mark's sprite name ("Good", "Good_HC"); empty for DOUGH and NONE, which have none.
std::string SpriteName(BurnManager::BurnState state, bool highContrast);
/// The sprite for the player's contrast setting; null when the state has no mark.
const engine::Sprite* For(BurnManager::BurnState state);

}  // namespace bake_cue
