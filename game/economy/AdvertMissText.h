#pragma once

#include <string>

#include "game/economy/ADManager.h"

/// What a player reads when an advert they asked for brought no reward: why, and when to come back.
/// `secondsLeft` is the cooldown the service holds for the kind (used for `Cooldown` only; none
/// known when 0 or less). `Closed` needs no explanation beyond how a reward is earned.
std::string AdvertMissText(ADManager::Miss why, float secondsLeft);

/// A few words for the box that offered the advert, under its title: the same reason, short.
std::string AdvertMissLabel(ADManager::Miss why);
