#pragma once

#include <string>
#include <string_view>

namespace test {

/// Whether a log line is the framework reporting an asset it was asked for and could not find or
/// read: a template, a scene, a sprite or sheet, a sound, or a view child bound by name.
inline bool IsMissingAssetLine(std::string_view line) {
    for (std::string_view mark :
         {"Failed to load prefab", "Failed to load scene", "not found (", "cannot be loaded",
          "Sprite not found", "Sprite sheet ", "AudioClip Mission!", "Failed to bind"}) {
        if (line.find(mark) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace test
