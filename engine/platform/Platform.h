#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Math.h"

struct SDL_Window;

namespace engine {

/// The window's title is the game's (SetAppIdentity), not an option.
struct PlatformOptions {
    /// Window size in window coordinates (the drawable may be larger on high-DPI screens).
    int width = 540, height = 960;
    bool fullscreen = false;
    /// Create the window hidden (screenshots, the gallery).
    bool hidden = false;
    /// SDL's software renderer even where an accelerated one exists (`--renderer software`).
    bool softwareRenderer = false;
    /// SDL's accelerated renderer even on a display without direct rendering, where GL is Mesa's
    /// software rasteriser and the software renderer is chosen otherwise (`--renderer gl`).
    bool acceleratedRenderer = false;
    /// Open the audio device (with its silent fallback).
    bool audio = true;
};

/// The desktop platform on SDL2: the window, the renderer and audio, the event pump that feeds
/// Input, and the paced frame loop. Works headless with SDL_VIDEODRIVER=dummy, where SDL only
/// offers the software renderer.
class Platform {
public:
    /// Starts SDL video, opens the window, the renderer (and its fonts) and audio. False with
    /// `error` set when the window, a renderer or a Korean font cannot be had; nothing is left open.
    static bool Init(const PlatformOptions& options, std::string& error);
    /// Closes audio, renderer and window (idempotent).
    static void Shutdown();
    static bool active();

    /// Polls SDL's events into Input (called by Run before each frame; tools that step frames
    /// themselves call it too).
    static void PumpEvents();
    /// Runs frames until a quit is requested (the frame that sees the quit still runs, so its
    /// listeners can save), or until `maxFrames` frames when above 0. Frames are paced to
    /// Time::targetFrameRate(); 0 or less follows the display with vsync. Returns the frames run.
    /// When nothing moves or waits for a frame (FrameDemand), an open-ended run sleeps until an
    /// event, an answer (FrameWake) or the earliest timer; a run of `maxFrames` frames runs them
    /// all, paced.
    static int64_t Run(int64_t maxFrames = 0);
    /// Runs as Run() does, resting included, until a quit or until `seconds` have passed.
    static int64_t RunFor(double seconds);

    static SDL_Window* window();
    static void ToggleFullscreen();
    static bool isFullscreen();
    /// A point in window coordinates (as SDL reports the mouse) as canvas pixels of the reference
    /// resolution: origin at the centre, y up, letterbox bars outside ±540 / ±960.
    static Vector2 WindowToCanvas(Vector2 windowPoint);
    /// Drawable pixels per window coordinate (above 1 on high-DPI screens).
    static float pixelDensity();

private:
    static int64_t Loop(int64_t maxFrames, double endAt);
    /// PumpEvents, answering how many events meant something (input, window, wake, quit).
    static int PumpAndCount();
};

}  // namespace engine
