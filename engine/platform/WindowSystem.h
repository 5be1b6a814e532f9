#pragma once

struct SDL_Window;

namespace engine {

/// Whether a window manager looks after `window`. On X11 one that follows the common conventions
/// names itself on the root window (_NET_SUPPORTING_WM_CHECK); a bare X server (Xvfb, a kiosk) has
/// none, and there a full-screen request is a message nobody reads. Other window systems always
/// have one.
bool HasWindowManager(SDL_Window* window);

/// Whether the display lets a GL context draw on the graphics hardware. An X server without the
/// DRI3 or DRI2 extension (Xvfb, most remote displays) gives GL only through Mesa's software
/// rasteriser, which costs several times the CPU of SDL's software renderer for our frames and
/// maps some 70 MB of compiler and driver. Other window systems: true.
bool HasDirectRendering(SDL_Window* window);
}  // namespace engine
