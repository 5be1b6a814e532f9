#pragma once

#include <cstdint>
#include <string>

#include "engine/render/Letterbox.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Window;

namespace engine {

class CanvasRenderer;
class FontLibrary;
class ScaledTextureCache;

struct RendererOptions {
    /// Use SDL's software renderer even where an accelerated one exists (`--renderer software`).
    bool software = false;
    /// Wait for the display's refresh on present (the frame loop turns it on for target rate 0).
    bool vsync = false;
    /// Add the frame's draw to FrameStage::Render. Tools that draw on demand turn it off.
    bool drawEveryFrame = true;
};

/// Draws the world's canvases into a window with SDL_Renderer: accelerated where SDL has it,
/// software otherwise. Each frame the window is cleared to black, the camera's background fills
/// the 9:16 canvas column and the canvases draw inside it. Opening also opens the fonts and installs
/// the real text measurer, so layout matches what is drawn.
class Renderer {
public:
    /// False (with `error` saying why, naming the package to install when fonts are missing) when
    /// no renderer can be made for the window or no Korean font is found.
    static bool Init(SDL_Window* window, const RendererOptions& options, std::string& error);
    static void Shutdown();
    static bool active();

    /// Draws one frame into the window and shows it.
    static void RenderFrame();
    /// The frame loop's draw: like RenderFrame, but a frame that would draw exactly what the
    /// window shows already is neither drawn nor shown. False when it was skipped.
    static bool RenderFrameIfChanged();
    /// The next RenderFrameIfChanged draws whatever (the window's pixels were lost or resized).
    static void Invalidate();
    /// Frames RenderFrameIfChanged has skipped since the renderer opened.
    static uint64_t skippedFrames();
    /// Draws one frame into the window's back buffer without showing it (tests read it back).
    static void DrawFrame();
    /// The window's back buffer as an ARGB8888 surface (caller frees); null on failure.
    static SDL_Surface* ReadWindowPixels();
    /// Draws the world at the 1080 x 1920 reference size, off screen, into a new ARGB8888 surface
    /// (caller frees). Null on failure, with SDL's reason logged.
    static SDL_Surface* RenderReferenceFrame();

    /// Makes every texture again from its source (SDL's device was reset and lost them).
    static void RecreateTextures();
    static void SetVSync(bool on);
    /// "software", "opengl", ... as SDL names its renderer.
    static std::string backendName();
    static bool isSoftware();
    /// Where the canvas sits in the window now (for mapping pointer positions).
    static Letterbox windowLetterbox();
    /// SDL draw calls and graphics drawn by the last frame.
    static int lastDrawCalls();
    /// Draws of the last window frame that the renderer blended itself (software renderer only).
    static int lastDirectDraws();
    static int lastDrawnGraphics();
    /// Output pixels the last window frame drew again: all of them, or on the software renderer
    /// only the part where its calls changed when that is at most half (the rest keeps its pixels).
    static int64_t lastRedrawnPixels();

    static SDL_Renderer* sdl();
    static FontLibrary* fonts();
    static CanvasRenderer* canvases();
    /// Pre-scaled copies (software renderer only; null otherwise).
    static ScaledTextureCache* scaledCopies();
};

/// Renders the current world at the reference size and writes it to `path` as PNG. False (after
/// logging why) when no renderer is open or the file cannot be written.
bool SaveScreenshot(const std::string& path);
/// Writes a surface to `path` as PNG, creating missing parent folders; false after logging why.
bool SaveSurfacePng(SDL_Surface* surface, const std::string& path);

}  // namespace engine
