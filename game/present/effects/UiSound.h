#pragma once

#include <string_view>

#include "game/state/GameCalls.h"
#include "game/state/Managers.h"

/// Plays an effect sound ("SFX/NormalButtonDown") once on the effects channel at pitch 1.
inline void PlayEffectSound(std::string_view path) {
    Managers::Calls().sounds.Call(&EffectSounds::PlaySfx, path);
}
