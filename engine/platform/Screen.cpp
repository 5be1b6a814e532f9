/*
 * Answers the screen size from the first source that has one: the simulated size, the renderer's
 * output, then the reference resolution.
 */
#include "engine/platform/Screen.h"

#include <SDL.h>

#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"

namespace engine {

namespace {

bool OutputSize(int& w, int& h) {
    SDL_Renderer* r = Renderer::sdl();
    return r && SDL_GetRendererOutputSize(r, &w, &h) == 0 && w > 0 && h > 0;
}

}  // namespace

void Screen::SetSimulatedSize(int w, int h) {
    // Both sides are stored or cleared together, so (800, 0) stores 0 and 0 and a simulated width
    // never pairs with a real height.
    simulatedWidth_ = w > 0 && h > 0 ? w : 0;
    simulatedHeight_ = w > 0 && h > 0 ? h : 0;
}

int Screen::width() {
    if (simulatedWidth_ > 0) {
        return simulatedWidth_;
    }
    int w = 0, h = 0;
    return OutputSize(w, h) ? w : static_cast<int>(kReferenceResolution.x);
}

int Screen::height() {
    if (simulatedHeight_ > 0) {
        return simulatedHeight_;
    }
    int w = 0, h = 0;
    return OutputSize(w, h) ? h : static_cast<int>(kReferenceResolution.y);
}

}  // namespace engine
