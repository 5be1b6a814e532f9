#include "engine/platform/Platform.h"

#include <cstdlib>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <memory>
#include <thread>

#include <semaphore.h>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/FrameDemand.h"
#include "engine/core/FrameWake.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/platform/AppIdentity.h"
#include "engine/platform/FramePacer.h"
#include "engine/platform/SdlEvents.h"
#include "engine/platform/WindowFit.h"
#include "engine/platform/WindowSystem.h"
#include "engine/render/Renderer.h"
#include "engine/time/Time.h"

namespace engine {

namespace {

// While minimised nothing is seen; a slow beat keeps timers and the backend going without
// spinning a core.
constexpr int kBackgroundFrameRate = 10;
constexpr int kFallbackDisplayRate = 60;
// How long a new window waits for the window manager to say how it framed it.
constexpr Uint64 kFrameWaitMs = 500;

// Ctrl+C or a SIGTERM in a terminal ends the run like the window's close button, so the quit
// listeners still save. The handler only raises a flag and posts a semaphore (both safe in a
// signal handler); a watcher thread then wakes the frame loop, which may be asleep in its event
// wait, and the loop turns the flag into the quit.
volatile std::sig_atomic_t stopSignal = 0;
sem_t stopPosted;

extern "C" void OnStopSignal(int) {
    stopSignal = 1;
    sem_post(&stopPosted);
}

// Wakes the event wait of the frame loop from any thread: one event in SDL's queue at a time.
Uint32 wakeEventType = 0;
std::atomic<bool> wakePosted{false};

void PostWake() {
    if (wakeEventType == 0 || wakePosted.exchange(true)) {
        return;
    }
    SDL_Event e{};
    e.type = wakeEventType;
    if (SDL_PushEvent(&e) <= 0) {
        wakePosted = false;
    }
}

struct State {
    SDL_Window* window = nullptr;
    std::thread stopWatcher;
    std::atomic<bool> stopWatcherEnds{false};
    bool eventWait = false;  // SDL can block on the window system (not the dummy driver)
    bool ownsVideo = false;
    bool audio = false;
    bool fullscreen = false;
    // No window manager (a bare X server): full screen is the window itself moved over the whole
    // display and back, since SDL's request goes to a manager that is not there.
    bool managed = true;
    WindowRect windowed;  // where the window was before it covered the display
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

// Nothing moves and nothing waits for a frame: sleeps until an input or window event, an answer
// from another thread (FrameWake, which also posts the wake event) or `until` (steady-clock
// seconds; negative: no deadline). Blocks in the window system's event wait where SDL has one.
void Rest(const State& s, double until) {
    while (!FrameWake::Pending()) {
        const double left = until < 0 ? -1 : until - Now();
        if (until >= 0 && left <= 0) {
            return;
        }
        if (!s.eventWait) {
            // The dummy driver: only the game's threads (and the stop watcher) wake the loop.
            constexpr double kForever = 1e9;
            FrameWake::SleepUntil(until < 0 ? Now() + kForever : until);
            return;
        }
        // Whole milliseconds, rounded up, so the timer that ended the rest is due when it ends.
        const int timeout = left < 0 ? -1 : static_cast<int>(std::ceil(left * 1000));
        if (SDL_WaitEventTimeout(nullptr, timeout) == 1) {
            return;  // the event stays queued for the next frame
        }
    }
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
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            error = std::string("Cannot start SDL video: ") + SDL_GetError();
            return false;
        }
        s->ownsVideo = true;
    }
    if (wakeEventType == 0) {
        const Uint32 type = SDL_RegisterEvents(1);
        wakeEventType = type == static_cast<Uint32>(-1) ? 0 : type;
    }
    // The dummy driver cannot wait for events (SDL would poll every millisecond); there nothing
    // but the game's own threads can wake the loop, and FrameWake waits for those.
    const char* driver = SDL_GetCurrentVideoDriver();
    s->eventWait = wakeEventType != 0 && driver && std::string(driver) != "dummy";
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    // A window the player sees fits the display's usable area (without panels); the dummy driver's
    // made-up display is no screen to fit.
    const bool fits = !options.hidden && s->eventWait;
    WindowRect place{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(1, options.width),
                     std::max(1, options.height)};
    SDL_Rect usable{};
    if (fits && SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        place = FitWindow(place.w, place.h, {usable.x, usable.y, usable.w, usable.h}, {});
    }
    s->window = SDL_CreateWindow(title.c_str(), place.x, place.y, place.w, place.h, flags);
    if (!s->window) {
        error = std::string("Cannot open the window: ") + SDL_GetError();
        if (s->ownsVideo) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        }
        return false;
    }
    s->managed = HasWindowManager(s->window);
    if (fits && s->managed) {
        // The frame must fit too. The manager frames the window once it is shown and then says how
        // (_NET_FRAME_EXTENTS), which SDL reads from the events; a moment is given for that.
        FrameBorders frame;
        const Uint64 until = SDL_GetTicks64() + kFrameWaitMs;
        bool framed = false;
        do {
            SDL_PumpEvents();
            framed = SDL_GetWindowBordersSize(s->window, &frame.top, &frame.left, &frame.bottom,
                                              &frame.right) == 0 &&
                     frame.top + frame.left + frame.bottom + frame.right > 0;
            if (!framed) {
                SDL_Delay(5);
            }
        } while (!framed && SDL_GetTicks64() < until);
        const int dw = SDL_GetWindowDisplayIndex(s->window);
        if (framed && SDL_GetDisplayUsableBounds(std::max(0, dw), &usable) == 0) {
            const WindowRect fit = FitWindow(std::max(1, options.width), std::max(1, options.height),
                                             {usable.x, usable.y, usable.w, usable.h}, frame);
            int x = 0, y = 0, w = 0, h = 0;
            SDL_GetWindowPosition(s->window, &x, &y);
            SDL_GetWindowSize(s->window, &w, &h);
            if (!(fit == WindowRect{x, y, w, h})) {
                SDL_SetWindowSize(s->window, fit.w, fit.h);
                SDL_SetWindowPosition(s->window, fit.x, fit.y);
            }
        }
    }
    RendererOptions ro;
    ro.software = options.softwareRenderer;
    if (!ro.software && !options.acceleratedRenderer && !HasDirectRendering(s->window)) {
        log::Info(
            "The display has no direct rendering (GL would be Mesa's software rasteriser): "
            "the software renderer draws");
        ro.software = true;
    }
    if (ro.software) {
        // Otherwise SDL shows the software renderer's frames through an OpenGL texture, which loads
        // a GL driver (tens of megabytes, and on Mesa's software GL a second pass over every frame)
        // just to copy pixels the window system can take directly. Read when the renderer makes
        // the window's surface.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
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
    stopSignal = 0;
    sem_init(&stopPosted, 0, 0);
    s->stopWatcher = std::thread([raw = s.get()] {
        while (true) {
            while (sem_wait(&stopPosted) != 0) {
            }
            if (raw->stopWatcherEnds) {
                return;
            }
            FrameWake::Request();
        }
    });
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    FrameWake::SetNotifier(&PostWake);
    state() = std::move(s);
    if (options.fullscreen) {
        ToggleFullscreen();
    }
    return true;
}

void Platform::Shutdown() {
    auto& s = state();
    if (!s) {
        return;
    }
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    FrameWake::SetNotifier(nullptr);
    if (s->stopWatcher.joinable()) {
        s->stopWatcherEnds = true;
        sem_post(&stopPosted);
        s->stopWatcher.join();
        sem_destroy(&stopPosted);
    }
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
    PumpAndCount();
}

int Platform::PumpAndCount() {
    auto& s = state();
    if (!s) {
        return 0;
    }
    int handled = 0;
    // Text fields ask for typed text; SDL only sends it (and shows an input method) while on.
    bool wantText = Input::textInputActive();
    if (wantText != static_cast<bool>(SDL_IsTextInputActive())) {
        wantText ? SDL_StartTextInput() : SDL_StopTextInput();
    }
    if (stopSignal) {
        stopSignal = 0;
        Input::InjectQuit();
        ++handled;
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (wakeEventType != 0 && e.type == wakeEventType) {
            wakePosted = false;
            ++handled;  // an answer came in: this frame handles it
            continue;
        }
        if (e.type == SDL_RENDER_DEVICE_RESET) {
            Renderer::RecreateTextures();
            ++handled;
            continue;
        }
        if (e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_WINDOWEVENT) {
            // The window may have lost its pixels (uncovered, resized, restored): draw it again.
            Renderer::Invalidate();
            ++handled;
        }
        handled += s->events->Handle(e) ? 1 : 0;
    }
    return handled;
}

int64_t Platform::Run(int64_t maxFrames) {
    return Loop(maxFrames, -1);
}

int64_t Platform::RunFor(double seconds) {
    return Loop(0, Now() + std::max(0.0, seconds));
}

int64_t Platform::Loop(int64_t maxFrames, double endAt) {
    auto& s = state();
    if (!s) {
        return 0;
    }
    // A run of so many frames runs them all, paced; only open-ended runs rest.
    const bool mayRest = maxFrames <= 0;
    int64_t frames = 0;
    double last = Now();
    bool rested = false;
    while ((maxFrames <= 0 || frames < maxFrames) && (endAt < 0 || Now() < endAt)) {
        const int handled = PumpAndCount();
        bool quitting = Input::quitRequested();
        ApplyFrameRate(*s);
        double now = Now();
        FrameWake::Begin();
        FrameDemand::Begin();
        const uint64_t skipped = Renderer::skippedFrames();
        Engine::Frame(static_cast<float>(now - last), rested);
        last = now;
        ++frames;
        if (quitting || Input::quitRequested()) {
            break;
        }
        FrameDemand::Collect();
        rested = false;
        int fps = Time::targetFrameRate();
        if (Input::isPaused()) {
            fps = kBackgroundFrameRate;
        } else if (fps <= 0) {
            // With vsync the present already waited for the display; the cap only matters where
            // vsync does not block (some virtual displays), which would otherwise spin a core.
            int display = DisplayRate(s->window);
            fps = s->vsync ? display * 5 / 4 : display;
        }
        // A frame that took input or an answer, or showed a new picture, is followed by one more:
        // what it changed may be read by an Update that ran before the change. After input or an
        // answer it comes at the full rate (the start-up road is a chain of answers); after a new
        // picture alone an animation's slower rate brings it.
        const bool answered = handled > 0 || World::Get().sceneLoadPending();
        const bool followUp = answered || Renderer::skippedFrames() == skipped;
        const double deadline = FrameDemand::deadline();
        const bool soon = deadline >= 0 && deadline <= 1.0 / fps;
        if (!FrameDemand::continuous() && !soon && !answered) {
            const int rate = FrameDemand::rate();
            if (rate > 0) {
                // Only slower animations run: their rate is enough, and the follow-up rides on it.
                if (rate < fps && (deadline < 0 || deadline >= 1.0 / rate)) {
                    fps = rate;
                }
            } else if (!followUp && mayRest) {
                s->pacer.Reset();
                double until = deadline < 0 ? -1 : now + deadline;
                if (endAt >= 0) {
                    until = until < 0 ? endAt : std::min(until, endAt);
                }
                Rest(*s, until);
                rested = true;
                continue;
            }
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
    if (!s->managed) {
        SDL_Window* w = s->window;
        if (on) {
            SDL_Rect display{};
            if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(w)), &display) != 0) {
                log::Warning(std::string("Cannot switch full screen: ") + SDL_GetError());
                return;
            }
            SDL_GetWindowPosition(w, &s->windowed.x, &s->windowed.y);
            SDL_GetWindowSize(w, &s->windowed.w, &s->windowed.h);
            SDL_SetWindowBordered(w, SDL_FALSE);
            SDL_SetWindowPosition(w, display.x, display.y);
            SDL_SetWindowSize(w, display.w, display.h);
            SDL_RaiseWindow(w);
        } else {
            SDL_SetWindowSize(w, s->windowed.w, s->windowed.h);
            SDL_SetWindowPosition(w, s->windowed.x, s->windowed.y);
            SDL_SetWindowBordered(w, SDL_TRUE);
        }
        s->fullscreen = on;
        Renderer::Invalidate();
        return;
    }
    if (SDL_SetWindowFullscreen(s->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) {
        s->fullscreen = on;
        Renderer::Invalidate();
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
