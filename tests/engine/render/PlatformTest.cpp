/*
 * Exercises the platform layer from single SDL events up to a running window: event translation
 * into touches, keys, pause and quit, the frame pacer's arithmetic, the main loop, and the
 * identity a game hands over at boot. Small builders make zeroed SDL events, which tests either
 * pass straight to SdlEvents or push onto SDL's queue for Platform to pump. Handled events become
 * visible in Input only after Input::Update. Input, Time, World and the identity are process-wide,
 * so the fixtures reset what they use; cases that must be fatal run as death tests.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/files/Paths.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/physics/Layers.h"
#include "engine/platform/AppIdentity.h"
#include "engine/platform/Boot.h"
#include "engine/platform/FramePacer.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SdlEvents.h"
#include "engine/render/Renderer.h"
#include "engine/time/Time.h"
#include "tests/support/TempDir.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A `which` of 0 marks a real mouse; SDL uses SDL_TOUCH_MOUSEID there for mouse events it makes
// out of touches.
SDL_Event MouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.which = 0;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event MouseMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// SDL gives finger positions as fractions of the window, 0 to 1, not as pixels.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// The window id stays 0 here; a test that sends the event through SDL's queue fills it in.
SDL_Event Window(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
}

SDL_Event KeyEvent(Uint32 type, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}

// Feeds events to SdlEvents directly, with no window open. Input is static, so it is reset on both
// sides of each test to keep touches and keys from leaking into the next.
class SdlEventsTest : public ::testing::Test {
protected:
    void SetUp() override { Input::ResetAll(); }
    void TearDown() override { Input::ResetAll(); }

    // Window coordinates straight through, so positions are easy to read.
    SdlEvents events{[](Vector2 p) { return p; }, [this] { ++fullscreenToggles; }};
    // Declared after `events`, whose callback increments it. That works because the callback is
    // called only from Handle, when both members are initialised.
    int fullscreenToggles = 0;
};

TEST_F(SdlEventsTest, LeftMouseButtonIsFingerZeroThroughItsPhases) {
    events.Handle(MouseMotion(5, 5));  // hovering is no touch
    events.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, 10, 20, SDL_BUTTON_RIGHT));
    Input::Update();
    EXPECT_EQ(Input::touchCount(), 0);

    events.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, 10, 20));
    Input::Update();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, (Vector2{10, 20}));

    events.Handle(MouseMotion(30, 40));
    Input::Update();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).position, (Vector2{30, 40}));

    // The ended touch stays readable for one Update, and the next Update removes it.
    events.Handle(MouseButton(SDL_MOUSEBUTTONUP, 31, 41));
    Input::Update();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    Input::Update();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(SdlEventsTest, RealTouchesAreNumberedFromOneAndReuseFreedNumbers) {
    // Finger fractions are scaled by this size: (0.5, 0.5) becomes (100, 50) and (0.25, 0) becomes
    // (50, 0).
    events.SetWindowSize(200, 100);
    events.Handle(Finger(SDL_FINGERDOWN, 9001, 0.5f, 0.5f));
    events.Handle(Finger(SDL_FINGERDOWN, 42, 0.25f, 0.0f));
    Input::Update();
    ASSERT_EQ(Input::touchCount(), 2);
    // SDL's ids 9001 and 42 become 1 and 2 in order of arrival; 0 belongs to the mouse.
    ASSERT_TRUE(Input::FindTouch(1));
    EXPECT_EQ(Input::FindTouch(1)->position, (Vector2{100, 50}));
    ASSERT_TRUE(Input::FindTouch(2));
    EXPECT_EQ(Input::FindTouch(2)->position, (Vector2{50, 0}));

    events.Handle(Finger(SDL_FINGERUP, 9001, 0.5f, 0.5f));
    events.Handle(Finger(SDL_FINGERMOTION, 77, 0.1f, 0.1f));  // never went down: ignored
    Input::Update();
    // The first Update reports finger 1 as ended and this one drops it, which frees number 1 for
    // the next finger.
    Input::Update();
    events.Handle(Finger(SDL_FINGERDOWN, 7, 1.f, 1.f));
    Input::Update();
    ASSERT_TRUE(Input::FindTouch(1));
    EXPECT_EQ(Input::FindTouch(1)->position, (Vector2{200, 100}));
    // The finger with SDL id 42 is still down as number 2, beside the new number 1.
    EXPECT_EQ(Input::touchCount(), 2);
}

TEST_F(SdlEventsTest, KeysMapAndF11TogglesFullScreen) {
    events.Handle(KeyEvent(SDL_KEYDOWN, SDLK_n));
    events.Handle(KeyEvent(SDL_KEYDOWN, SDLK_F11));
    events.Handle(KeyEvent(SDL_KEYDOWN, SDLK_F11, true));  // auto-repeat toggles nothing
    Input::Update();
    EXPECT_TRUE(Input::GetKeyDown(Key::N));
    EXPECT_TRUE(Input::GetKeyDown(Key::F11));
    EXPECT_EQ(fullscreenToggles, 1);
    events.Handle(KeyEvent(SDL_KEYUP, SDLK_n));
    Input::Update();
    EXPECT_TRUE(Input::GetKeyUp(Key::N));

    struct Case {
        SDL_Keycode sym;
        Key key;
    };
    // Samples both ends of the letter, digit and function key ranges, plus keypad Enter sharing
    // Return and a key with no mapping, which gives None.
    for (Case c :
         {Case{SDLK_a, Key::A}, Case{SDLK_z, Key::Z}, Case{SDLK_0, Key::Alpha0}, Case{SDLK_9, Key::Alpha9},
          Case{SDLK_ESCAPE, Key::Escape}, Case{SDLK_KP_ENTER, Key::Return}, Case{SDLK_F1, Key::F1},
          Case{SDLK_F12, Key::F12}, Case{SDLK_RCTRL, Key::RightControl}, Case{SDLK_CAPSLOCK, Key::None}}) {
        EXPECT_EQ(SdlEvents::MapKey(c.sym), c.key) << c.sym;
    }
}

TEST_F(SdlEventsTest, MinimiseRestoreAndCloseArePauseResumeAndQuit) {
    std::vector<bool> pauses;
    int quits = 0;
    Input::AddApplicationPauseListener([&](bool p) { pauses.push_back(p); });
    Input::AddApplicationQuitListener([&] { ++quits; });

    events.Handle(Window(SDL_WINDOWEVENT_MINIMIZED));
    events.Handle(Window(SDL_WINDOWEVENT_MINIMIZED));  // still one pause
    Input::Update();
    EXPECT_TRUE(Input::isPaused());
    events.Handle(Window(SDL_WINDOWEVENT_RESTORED));
    Input::Update();
    EXPECT_FALSE(Input::isPaused());
    events.Handle(Window(SDL_WINDOWEVENT_RESTORED));  // a restore without a minimise says nothing
    Input::Update();
    // Four window events leave just one pause and one resume, because a repeated state is not
    // passed on.
    EXPECT_EQ(pauses, (std::vector<bool>{true, false}));

    events.Handle(Window(SDL_WINDOWEVENT_CLOSE));
    Input::Update();
    EXPECT_TRUE(Input::quitRequested());
    EXPECT_EQ(quits, 1);
}

TEST(FramePacerTest, HoldsTheRateWithoutDriftAndResyncsAfterAStall) {
    FramePacer p;
    EXPECT_DOUBLE_EQ(p.WaitBeforeNext(10.0, 0), 0);   // no target: never waits
    // The schedule now starts at 10.0, so the next frame is due at 10.020.
    EXPECT_DOUBLE_EQ(p.WaitBeforeNext(10.0, 50), 0);  // first frame starts a schedule
    // Frames every 20 ms from 10.0; a frame ending at 10.005 waits until 10.020.
    EXPECT_NEAR(p.WaitBeforeNext(10.005, 50), 0.015, 1e-9);
    // Overslept to 10.021: the next frame still aims at 10.040, not 10.041.
    EXPECT_NEAR(p.WaitBeforeNext(10.030, 50), 0.010, 1e-9);
    // Slightly late: no wait, schedule kept.
    EXPECT_NEAR(p.WaitBeforeNext(10.065, 50), 0.0, 1e-9);
    // The frame due at 10.060 came 5 ms late, yet the next is still due at 10.080, hence 10 ms
    // from 10.070.
    EXPECT_NEAR(p.WaitBeforeNext(10.070, 50), 0.010, 1e-9);
    // A long stall starts over instead of racing through missed frames.
    EXPECT_NEAR(p.WaitBeforeNext(12.0, 50), 0.0, 1e-9);
    // The schedule restarted at 12.0, so the next frame is due at 12.020, 16 ms away.
    EXPECT_NEAR(p.WaitBeforeNext(12.004, 50), 0.016, 1e-9);
    // A new rate starts a new schedule.
    EXPECT_NEAR(p.WaitBeforeNext(12.05, 10), 0.0, 1e-9);
    // At 10 frames a second the schedule begun at 12.05 has its next frame due at 12.15.
    EXPECT_NEAR(p.WaitBeforeNext(12.06, 10), 0.09, 1e-9);
}

TEST(FramePacerTest, AFrameStartedEarlyCarriesTheScheduleFromThere) {
    FramePacer p;
    // The call leaves no schedule behind: the first WaitBeforeNext after it still returns 0.
    p.StartEarly(9.0);  // before any schedule: nothing to move
    EXPECT_DOUBLE_EQ(p.WaitBeforeNext(10.0, 50), 0);
    // The frame due at 10.020 starts at 10.008 instead; the one after it is due at 10.028.
    EXPECT_NEAR(p.WaitBeforeNext(10.004, 50), 0.016, 1e-9);
    p.StartEarly(10.008);
    EXPECT_NEAR(p.WaitBeforeNext(10.012, 50), 0.016, 1e-9);
    // After 10.028 the next frame is due at 10.048, so 18 ms remain: the shift made by StartEarly
    // lasts.
    EXPECT_NEAR(p.WaitBeforeNext(10.030, 50), 0.018, 1e-9);
}

/// Who the engine runs for in these tests: a title of its own, so the window shows it came from here.
AppIdentity TestIdentity() {
    return {.title = "엔진 시험 창", .dataDirName = "engine-test", .layers = {{6, "Front"}}};
}

// Opens real windows through Platform. The identity is set before each test because Platform::Init
// dies without one.
class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetAppIdentity(TestIdentity());
        World::Get().Reset();
        Input::ResetAll();
        Time::Reset();
    }
    void TearDown() override {
        // Runs even when an ASSERT left the test early. Some tests have already shut down by
        // themselves, so Shutdown must put up with a second call.
        Platform::Shutdown();
        World::Get().Reset();
        Input::ResetAll();
        Time::Reset();
        ClearAppIdentity();
    }
};

TEST_F(PlatformTest, WindowCloseEndsTheLoopAfterTheQuitFrame) {
    PlatformOptions options;
    options.hidden = true;
    options.audio = false;
    std::string error;
    ASSERT_TRUE(Platform::Init(options, error)) << error;
    int w = 0, h = 0;
    SDL_GetWindowSize(Platform::window(), &w, &h);
    EXPECT_EQ(w, 540);
    EXPECT_EQ(h, 960);
    EXPECT_STREQ(SDL_GetWindowTitle(Platform::window()), "엔진 시험 창") << "the title the game gave";
    EXPECT_TRUE(SDL_GetWindowFlags(Platform::window()) & SDL_WINDOW_RESIZABLE);

    int quitListeners = 0;
    Input::AddApplicationQuitListener([&] { ++quitListeners; });
    // A high target rate keeps the pacer's waits to about a millisecond, so the loop runs quickly.
    Time::SetTargetFrameRate(1000);
    EXPECT_EQ(Platform::Run(3), 3);

    SDL_Event close = Window(SDL_WINDOWEVENT_CLOSE);
    // Unlike events handed to SdlEvents directly, this one names the real window it closes.
    close.window.windowID = SDL_GetWindowID(Platform::window());
    SDL_PushEvent(&close);
    // Run has no frame limit here, so only the quit ends it. The result of 1 is the frame that
    // handled the close.
    EXPECT_EQ(Platform::Run(), 1);
    EXPECT_EQ(quitListeners, 1);
    Platform::Shutdown();
    EXPECT_FALSE(Renderer::active());
}

TEST_F(PlatformTest, InterruptOrTerminateSignalsEndTheLoopLikeTheCloseButton) {
    // Both signals run in one process, so this also needs Init to work again after Shutdown.
    for (int sig : {SIGINT, SIGTERM}) {
        PlatformOptions options;
        options.hidden = true;
        options.audio = false;
        std::string error;
        ASSERT_TRUE(Platform::Init(options, error)) << error;
        int quitListeners = 0;
        int id = Input::AddApplicationQuitListener([&] { ++quitListeners; });
        Time::SetTargetFrameRate(1000);
        // raise returns only once the handler has run, so the request is already waiting when Run
        // starts. Without a handler the signal would end the test process.
        std::raise(sig);
        EXPECT_EQ(Platform::Run(), 1) << "signal " << sig;
        EXPECT_EQ(quitListeners, 1) << "signal " << sig;
        // The listener refers to quitListeners, which goes out of scope at the end of this pass,
        // so it is removed first.
        Input::RemoveApplicationListener(id);
        Platform::Shutdown();
        // Clears the quit request; otherwise the second signal's loop would start with the first
        // one's quit still set.
        Input::ResetAll();
    }
}

TEST_F(PlatformTest, F11TogglesFullScreenBackAndForth) {
    PlatformOptions options;
    options.hidden = true;
    options.audio = false;
    std::string error;
    ASSERT_TRUE(Platform::Init(options, error)) << error;
    SDL_Event f11{};
    f11.type = SDL_KEYDOWN;
    f11.key.keysym.sym = SDLK_F11;
    SDL_PushEvent(&f11);
    Platform::PumpEvents();
    EXPECT_TRUE(Platform::isFullscreen());
    EXPECT_TRUE(SDL_GetWindowFlags(Platform::window()) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    // The same key-down is sent again with no key-up between: the toggle goes by the event's
    // repeat flag, which is 0 here.
    SDL_PushEvent(&f11);
    Platform::PumpEvents();
    EXPECT_FALSE(Platform::isFullscreen());
}

TEST_F(PlatformTest, WindowPointsMapToCanvasPixelsThroughTheLetterbox) {
    PlatformOptions options;
    options.hidden = true;
    options.audio = false;
    options.width = 800;
    options.height = 600;
    std::string error;
    ASSERT_TRUE(Platform::Init(options, error)) << error;
    // The column is 337.5 x 600 at x 231.25; the canvas is 1080 x 1920 centred on the window.
    Vector2 centre = Platform::WindowToCanvas({400, 300});
    EXPECT_NEAR(centre.x, 0, 1e-3);
    EXPECT_NEAR(centre.y, 0, 1e-3);
    // One window pixel is 1920 / 600 = 3.2 canvas units, and y turns over: the window's top edge,
    // 0, becomes +960.
    Vector2 topLeft = Platform::WindowToCanvas({231.25f, 0});
    EXPECT_NEAR(topLeft.x, -540, 1e-2);
    EXPECT_NEAR(topLeft.y, 960, 1e-2);
    Vector2 bar = Platform::WindowToCanvas({10, 600});
    // Points on the bars are not clamped to the column: (10 - 400) * 3.2 = -1248, well left of
    // -540.
    EXPECT_LT(bar.x, -540);
    EXPECT_NEAR(bar.y, -960, 1e-2);
}

TEST_F(PlatformTest, WithoutTheGamesIdentityTheWindowDoesNotOpen) {
    // In this style the death test's child starts the test binary afresh instead of only forking,
    // which matters when other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Takes away the identity that SetUp gave. The child runs this line too on its way to
    // EXPECT_DEATH.
    ClearAppIdentity();
    PlatformOptions options;
    options.hidden = true;
    options.audio = false;
    std::string error;
    EXPECT_DEATH(Platform::Init(options, error), "window title asked for before the game gave it");
}

class BootTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
    // Boot sets the identity and the data folder for the whole process, so both are cleared for
    // later tests.
    void TearDown() override {
        ClearAppIdentity();
        Paths::SetDataDir({});
    }
};

TEST_F(BootTest, BootHandsEveryPartOfTheIdentityToItsFloor) {
    test::TempDir dir;
    BootOptions boot;
    boot.identity = TestIdentity();
    boot.dataDir = dir.path();
    boot.console = false;
    ASSERT_TRUE(Boot(boot));
    // Boot was asked for no console output, and that setting would outlast this test.
    log::SetConsoleEnabled(true);
    EXPECT_EQ(AppTitle(), "엔진 시험 창");
    EXPECT_EQ(Paths::AppName(), "engine-test");
    // The log file takes its name from dataDirName and lies directly in the data folder.
    EXPECT_TRUE(fs::exists(dir.path() / "engine-test.log"));
    EXPECT_EQ(Layers::NameToLayer("Front"), 6);
    EXPECT_EQ(Layers::NameToLayer("Nope"), -1) << "the game's table is set, so an unknown name is no error";

    // With the identity gone, each lookup must stop the program rather than return a default. Even
    // "Front", found a moment ago, is now an error and not -1.
    ClearAppIdentity();
    EXPECT_DEATH(AppTitle(), "window title asked for before");
    EXPECT_DEATH(Paths::AppName(), "application name asked for before");
    EXPECT_DEATH(Layers::NameToLayer("Front"), "layer \"Front\" asked for before");
}

TEST_F(BootTest, ABootWithoutAnIdentityOrWithHalfOneIsFatal) {
    struct Case {
        const char* what;
        AppIdentity identity;
        // Matched as a pattern against what the dying process writes to stderr, so part of the
        // message is enough.
        const char* error;
    };
    // Apart from the first, each identity has a single fault, so the message shows which check
    // stopped it. The wholly empty one gets a message of its own, not the one for an empty title.
    const Case cases[] = {
        {"none at all", {}, "Boot: the game did not say who it is"},
        {"no title", {.title = "", .dataDirName = "engine-test", .layers = {}}, "the window title is empty"},
        {"no folder", {.title = "창", .dataDirName = "", .layers = {}}, "the data folder's name is empty"},
        {"a path for a folder",
         {.title = "창", .dataDirName = "../up", .layers = {}},
         "not a single folder name"},
        {"a bad layer",
         {.title = "창", .dataDirName = "engine-test", .layers = {{3, "Gap"}}},
         "is outside the game's layers"},
    };
    for (const Case& c : cases) {
        BootOptions boot;
        boot.identity = c.identity;
        boot.initDataDir = false;
        // Boot runs in a child process that dies, so no case leaves an identity behind for the
        // next.
        EXPECT_DEATH(Boot(boot), c.error) << c.what;
    }
}

}  // namespace
