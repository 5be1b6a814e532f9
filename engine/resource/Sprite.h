#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct SpriteSheet;

/// One picture cut from a cooked sheet. Sprites live as long as their sheet, which the resource
/// cache keeps for the whole run, so views hold plain pointers to them.
struct Sprite {
    const SpriteSheet* sheet = nullptr;
    std::string name;
    int index = 0;
    /// Pixel rectangle inside the sheet image (x, y from the top-left of the image).
    Rect rect;
    /// Pivot as a fraction of the sprite (0.5, 0.5 is the centre; y grows upwards).
    Vector2 pivot{0.5f, 0.5f};
    /// Nine-slice borders in pixels: left, bottom, right, top.
    float border[4] = {0, 0, 0, 0};

    Vector2 size() const { return {rect.width, rect.height}; }
    bool hasBorder() const { return border[0] > 0 || border[1] > 0 || border[2] > 0 || border[3] > 0; }
    /// "Sprites/UI/UI_Kit:Panel"
    std::string Reference() const;
};

/// A cooked sheet image and its ordered slice list ("Sprites/<path>.qoi" + ".json"; any image
/// SDL_image reads will do).
struct SpriteSheet {
    std::string path;       // resource path without extension, e.g. "Sprites/UI/UI_Kit"
    std::string imageFile;  // absolute path of the image
    int width = 0, height = 0;
    std::vector<Sprite> sprites;
    /// The renderer's texture for this sheet, created on first draw and owned by the renderer.
    mutable void* texture = nullptr;
};

}  // namespace engine
