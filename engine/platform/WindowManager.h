#pragma once

struct SDL_Window;

namespace engine {

/// Whether a window manager looks after `window`. On X11 one that follows the common conventions
/// names itself on the root window (_NET_SUPPORTING_WM_CHECK); a bare X server (Xvfb, a kiosk) has
/// none, and there a full-screen request is a message nobody reads. Other window systems always
/// have one.
bool HasWindowManager(SDL_Window* window);

}  // namespace engine
