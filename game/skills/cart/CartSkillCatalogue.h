#pragma once

#include <memory>

#include "game/state/ISkillHandler.h"

namespace Tolvan::Method::CartSkill {

/// Number of cart skills the game has handlers for (labels 0 … 44).
inline constexpr int kCount = 45;

/// A new handler for a cart-skill label; none outside 0 … 44.
std::unique_ptr<ISkillHandler> MakeHandler(int label);

}  // namespace Tolvan::Method::CartSkill
