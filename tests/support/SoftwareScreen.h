#pragma once

#include <string>

struct SDL_Surface;
struct SDL_Window;

namespace test {

/// A hidden window at the reference size (1080 × 1920) drawn by the software renderer, for tests
/// that look at pixels. With BUNGEO_SCREENSHOT_DIR set, every Draw also writes `name`.png there (the
/// picture series a person looks at). Open it after the harness has started the engine.
class SoftwareScreen {
public:
    SoftwareScreen() = default;
    ~SoftwareScreen();
    SoftwareScreen(const SoftwareScreen&) = delete;
    SoftwareScreen& operator=(const SoftwareScreen&) = delete;

    /// False (with the reason in `error`) when SDL or the renderer cannot start.
    bool Open(std::string& error);
    /// Draws the world; false when nothing could be drawn or the picture could not be written.
    bool Draw(const std::string& name);
    /// The sum of red, green and blue of the last picture's pixel at a canvas point (origin top left).
    int BrightnessAt(int x, int y) const;

private:
    SDL_Window* window_ = nullptr;
    SDL_Surface* frame_ = nullptr;
    bool videoStarted_ = false;
};

}  // namespace test
