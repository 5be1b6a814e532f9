/*
 * Maps a scene to its name; a value outside the enumeration leaves the switch and also gives
 * "Unknown".
 */
#include "game/state/Define.h"

namespace Define {

const char* SceneName(Scene scene) {
    switch (scene) {
        case Scene::Loading:
            return "Loading";
        case Scene::Lobby:
            return "Lobby";
        case Scene::Game:
            return "Game";
        case Scene::Tutorial:
            return "Tutorial";
        case Scene::Unknown:
            break;
    }
    return "Unknown";
}

}  // namespace Define
