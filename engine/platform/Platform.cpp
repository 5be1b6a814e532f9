#include "engine/platform/Platform.h"

#include <cstdlib>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <memory>
#include <thread>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/FrameWake.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/platform/AppIdentity.h"
#include "engine/platform/FramePacer.h"
#include "engine/platform/SdlEvents.h"
#include "engine/render/Renderer.h"
#include "engine/time/Time.h"

namespace engine {

namespace {

// While minimised nothing is seen; a slow beat keeps timers and the backend going without
// spinning a core.
constexpr int kBackgroundFrameRate = 10;
constexpr int kFallbackDisplayRate = 60;

// Ctrl+C or a SIGTERM in a terminal ends the run like the window's close button, so the quit
// listeners still save. The handler only raises a flag; the frame loop turns it into the quit.
volatile std::sig_atomic_t stopSignal = 0;

extern "C" void OnStopSignal(int) {
    stopSignal = 1;
}

struct State {
    SDL_Window* window = nullptr;
    bool ownsVideo = false;
    bool audio = false;
    bool fullscreen = false;
    bool vsync = false;
    int appliedFrameRate = -2;
    FramePacer pacer;
    std::unique_ptr<SdlEvents> events;
};

// Never destroyed with the other statics (see ShutdownAtExit).
std::unique_ptr<State>& state() {
    static auto* s = new std::unique_ptr<State>();
    return *s;
}

/// A run that ends in exit() with the window still open: the display went away and Xlib ended the
/// process from inside a draw (it calls exit on a broken connection or a destroyed window). Nothing
/// can be drawn or released on that display any more, and a second X call would only call exit
/// again, so the sound is stopped and the process ends here, before the static destructors, which
/// would otherwise release SDL objects after their renderer and window are gone. Stored data loses
/// nothing: preferences are written atomically and the backend's database survives any end.
extern "C" void EndAtExit() {
    if (!state()) {
        return;  // a normal end: Shutdown has run
    }
    log::Warning("The display went away; the game ends without closing its window");
    if (state()->audio) {
        Audio::Close();
    }
    std::_Exit(1);
}

double Now() {
    return FrameWake::Now();
}

int DisplayRate(SDL_Window* window) {
    SDL_DisplayMode mode;
    int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
    if (SDL_GetCurrentDisplayMode(std::max(0, display), &mode) == 0 && mode.refresh_rate > 0) {
        return mode.refresh_rate;
    }
    return kFallbackDisplayRate;
}

void ApplyFrameRate(State& s) {
    int target = Time::targetFrameRate();
    if (target == s.appliedFrameRate) {
        return;
    }
    s.appliedFrameRate = target;
    s.vsync = target <= 0 && !Renderer::isSoftware();
    Renderer::SetVSync(s.vsync);
}

}  // namespace

bool Platform::Init(const PlatformOptions& options, std::string& error) {
    const std::string& title = AppTitle();
    Shutdown();
    static const bool exitHooked = std::atexit(EndAtExit) == 0;
    (void)exitHooked;
    auto s = std::make_unique<State>();
    // A touch screen reports touches, not a mouse too, and the mouse is finger 0 by our own mapping.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (options.softwareRenderer) {
        // Otherwise SDL shows the software renderer's frames through an OpenGL texture, which loads
        // a GL driver (tens of megabytes, and on Mesa's software GL a second pass over every frame)
        // just to copy pixels the window system can take directly.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    stopSignal = 0;
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            error = std::string("Cannot start SDL video: ") + SDL_GetError();
            return false;
        }
        s->ownsVideo = true;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (options.fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    s->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 std::max(1, options.width), std::max(1, options.height), flags);
    if (!s->window) {
        error = std::string("Cannot open the window: ") + SDL_GetError();
        if (s->ownsVideo) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        }
        return false;
    }
    s->fullscreen = options.fullscreen;
    RendererOptions ro;
    ro.software = options.softwareRenderer;
    ro.vsync = Time::targetFrameRate() <= 0;
    if (!Renderer::Init(s->window, ro, error)) {
        SDL_DestroyWindow(s->window);
        if (s->ownsVideo) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        }
        return false;
    }
    if (options.audio) {
        s->audio = Audio::Open();
    }
    s->events =
        std::make_unique<SdlEvents>([](Vector2 p) { return WindowToCanvas(p); }, [] { ToggleFullscreen(); });
    int w = 0, h = 0;
    SDL_GetWindowSize(s->window, &w, &h);
    s->events->SetWindowSize(w, h);
    Input::Install();
    state() = std::move(s);
    return true;
}

void Platform::Shutdown() {
    auto& s = state();
    if (!s) {
        return;
    }
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    if (SDL_IsTextInputActive()) {
        SDL_StopTextInput();
    }
    if (s->audio) {
        Audio::Close();
    }
    Renderer::Shutdown();
    if (s->window) {
        SDL_DestroyWindow(s->window);
    }
    if (s->ownsVideo) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
    s.reset();
}

bool Platform::active() {
    return state() != nullptr;
}

SDL_Window* Platform::window() {
    return state() ? state()->window : nullptr;
}

void Platform::PumpEvents() {
    auto& s = state();
    if (!s) {
        return;
    }
    // Text fields ask for typed text; SDL only sends it (and shows an input method) while on.
    bool wantText = Input::textInputActive();
    if (wantText != static_cast<bool>(SDL_IsTextInputActive())) {
        wantText ? SDL_StartTextInput() : SDL_StopTextInput();
    }
    if (stopSignal) {
        stopSignal = 0;
        Input::InjectQuit();
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_RENDER_DEVICE_RESET) {
            Renderer::RecreateTextures();
            continue;
        }
        if (e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_WINDOWEVENT) {
            // The window may have lost its pixels (uncovered, resized, restored): draw it again.
            Renderer::Invalidate();
        }
        s->events->Handle(e);
    }
}

int64_t Platform::Run(int64_t maxFrames) {
    auto& s = state();
    if (!s) {
        return 0;
    }
    int64_t frames = 0;
    double last = Now();
    while (maxFrames <= 0 || frames < maxFrames) {
        PumpEvents();
        bool quitting = Input::quitRequested();
        ApplyFrameRate(*s);
        double now = Now();
        FrameWake::Begin();
        Engine::Frame(static_cast<float>(now - last));
        last = now;
        ++frames;
        if (quitting || Input::quitRequested()) {
            break;
        }
        int fps = Time::targetFrameRate();
        if (Input::isPaused()) {
            fps = kBackgroundFrameRate;
        } else if (fps <= 0) {
            // With vsync the present already waited for the display; the cap only matters where
            // vsync does not block (some virtual displays), which would otherwise spin a core.
            int display = DisplayRate(s->window);
            fps = s->vsync ? display * 5 / 4 : display;
        }
        const double wait = s->pacer.WaitBeforeNext(Now(), fps);
        if (wait > 0 && FrameWake::SleepUntil(Now() + wait)) {
            // An answer came in: the next frame handles it now. Frames stay at least a quarter
            // period apart, so work that answers at once cannot spin the loop.
            const double earliest = now + 0.25 / fps;
            if (Now() < earliest) {
                std::this_thread::sleep_for(std::chrono::duration<double>(earliest - Now()));
            }
            s->pacer.StartEarly(Now());
        }
    }
    return frames;
}

void Platform::ToggleFullscreen() {
    auto& s = state();
    if (!s) {
        return;
    }
    bool on = !s->fullscreen;
    if (SDL_SetWindowFullscreen(s->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) {
        s->fullscreen = on;
    } else {
        log::Warning(std::string("Cannot switch full screen: ") + SDL_GetError());
    }
}

bool Platform::isFullscreen() {
    return state() && state()->fullscreen;
}

float Platform::pixelDensity() {
    auto& s = state();
    if (!s) {
        return 1;
    }
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(s->window, &ww, &wh);
    SDL_GetRendererOutputSize(Renderer::sdl(), &dw, &dh);
    return ww > 0 && dw > 0 ? static_cast<float>(dw) / static_cast<float>(ww) : 1.f;
}

Vector2 Platform::WindowToCanvas(Vector2 p) {
    auto& s = state();
    if (!s) {
        return p;
    }
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(s->window, &ww, &wh);
    SDL_GetRendererOutputSize(Renderer::sdl(), &dw, &dh);
    float sx = ww > 0 ? static_cast<float>(dw) / static_cast<float>(ww) : 1.f;
    float sy = wh > 0 ? static_cast<float>(dh) / static_cast<float>(wh) : 1.f;
    return Renderer::windowLetterbox().OutputToCanvas({p.x * sx, p.y * sy});
}

}  // namespace engine
