#pragma once

namespace engine {

/// A rectangle in the display's coordinates (pixels of the window system).
struct WindowRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const WindowRect&) const = default;
};

/// What the window manager adds around the window's own area (title bar, borders).
struct FrameBorders {
    int top = 0, left = 0, bottom = 0, right = 0;
};

/// Where a window asked for at `width` x `height` goes in `usable` (the display's area without
/// panels and docks): the asked size when it fits with its frame, else the largest size of the same
/// shape that does (never below 1 x 1); centred in the usable area, frame included.
WindowRect FitWindow(int width, int height, const WindowRect& usable, const FrameBorders& frame);

}  // namespace engine
