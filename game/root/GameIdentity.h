#pragma once

#include "engine/platform/AppIdentity.h"

/// Who the game is, for the engine at boot (engine::BootOptions::identity): the window title, the
/// player's folder (~/.local/share/bungeo, with bungeo.log in it) and the touch layers the grill
/// and the guests are hit-tested on.
inline engine::AppIdentity GameIdentity() {
    return {
        .title = "붕어빵 포장마차",
        .dataDirName = "bungeo",
        .layers = {{6, "Pan"}, {7, "Burn"}, {8, "Topping"}, {9, "Guest"}},
    };
}
