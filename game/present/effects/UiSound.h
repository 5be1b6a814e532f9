#pragma once

#include <string_view>

#include "game/state/GameLinks.h"

/// Plays an effect sound ("SFX/NormalButtonDown") once on the effects channel at pitch 1. Silent
/// until the sound channels are linked in.
inline void PlayEffectSound(std::string_view path) {
    if (GameLinks::playSfx) {
        GameLinks::playSfx(path);
    }
}
