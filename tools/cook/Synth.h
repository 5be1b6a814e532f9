#pragma once

#include <vector>

#include "tools/cook/SoundRecipe.h"

namespace cook {

// Renders a recipe to mono samples in -1..1 at the recipe's rate, `length` seconds long, DC-free
// and scaled to the recipe's peak. The same recipe always renders the same samples.
std::vector<float> RenderSound(const SoundRecipe& recipe);

}  // namespace cook
