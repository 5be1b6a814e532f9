/*
 * Joins the sheet path and the sprite name with a colon; without a sheet the result is ":name".
 */
#include "engine/resource/Sprite.h"

namespace engine {

std::string Sprite::Reference() const {
    return (sheet ? sheet->path : std::string()) + ":" + name;
}

}  // namespace engine
