#pragma once

#include <string_view>

#include "game/core/GameLinks.h"

/// Plays an effect sound of the grill ("SFX/PickBurn") on the effects channel.
inline void PlayCookingSfx(std::string_view path) {
    if (GameLinks::playSfx) {
        GameLinks::playSfx(path);
    }
}
