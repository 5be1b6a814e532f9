#pragma once

#include <vector>

namespace cook {

struct PackSize {
    int w = 0;
    int h = 0;
};

struct PackRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

struct PackLayout {
    int width = 0;
    int height = 0;
    std::vector<PackRect> rects;  // same order as the sizes given; each excludes its padding
};

// Packs rectangles into one sheet, each surrounded by `padding` free pixels on every side (room for
// edge extrusion), so padded rectangles never overlap. Tries several sheet widths and keeps the
// smallest area. Throws CookError when the sprites cannot fit within maxSide × maxSide.
PackLayout PackSheet(const std::vector<PackSize>& sizes, int padding, int maxSide);

}  // namespace cook
