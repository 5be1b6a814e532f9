/*
 * Shrinks a requested window, if needed, to the room left inside its frame, then centres it there.
 */
#include "engine/platform/WindowFit.h"

#include <algorithm>
#include <cmath>

namespace engine {

WindowRect FitWindow(int width, int height, const WindowRect& usable, const FrameBorders& frame) {
    width = std::max(1, width);
    height = std::max(1, height);
    const int roomW = std::max(1, usable.w - frame.left - frame.right);
    const int roomH = std::max(1, usable.h - frame.top - frame.bottom);
    WindowRect r;
    r.w = width;
    r.h = height;
    if (width > roomW || height > roomH) {
        const double scale =
            std::min(static_cast<double>(roomW) / width, static_cast<double>(roomH) / height);
        // 540 x 960 in a room of 1000 x 720 scales by 0.75 to 405 x 720. Flooring could take a
        // very thin side to 0, hence the lower bound.
        r.w = std::clamp(static_cast<int>(std::floor(width * scale)), 1, roomW);
        r.h = std::clamp(static_cast<int>(std::floor(height * scale)), 1, roomH);
    }
    r.x = usable.x + frame.left + (roomW - r.w) / 2;
    r.y = usable.y + frame.top + (roomH - r.h) / 2;
    return r;
}

}  // namespace engine
