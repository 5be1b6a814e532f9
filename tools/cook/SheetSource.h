#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace cook {

struct SpriteSource {
    std::string name;
    std::filesystem::path svg;  // absolute, resolved against the sheet's folder
    std::array<float, 2> pivot{0.5f, 0.5f};
    std::array<int, 4> border{0, 0, 0, 0};  // left, bottom, right, top, in pixels
};

// A sheet description `<path>.sheet.json`: the sprites in the order the game indexes them.
class SheetSource {
public:
    // Reads and checks the description; throws CookError naming the file and the bad entry.
    static SheetSource Load(const std::filesystem::path& file);

    const std::vector<SpriteSource>& Sprites() const { return sprites; }

private:
    std::vector<SpriteSource> sprites;
};

}  // namespace cook
