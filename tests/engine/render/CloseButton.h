#pragma once

#include <string>

struct SDL_Window;

namespace engine::test {

/// Sends the window what a window manager sends when the player presses its close button
/// (WM_DELETE_WINDOW). Only for X11 windows; false with `error` otherwise.
bool PressCloseButton(SDL_Window* window, std::string& error);

}  // namespace engine::test
