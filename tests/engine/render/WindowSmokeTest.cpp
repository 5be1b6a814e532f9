// The game's window end to end: opening, drawing a scene with every kind of graphic, and quitting
// from the window's close button. On SDL's dummy driver in-process; under Xvfb (when installed) in
// a child process on the real X11 driver, where the close button is the window manager's
// WM_DELETE_WINDOW message.

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/AppIdentity.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"
#include "engine/time/Time.h"
#include "tests/engine/render/CloseButton.h"
#include "tests/engine/render/RenderFixture.h"
#include "tests/engine/render/TestScene.h"

using namespace engine;
using namespace engine::test;

namespace {

constexpr const char* kChildFlag = "BUNGEO_WINDOW_SMOKE_CHILD";

bool OnPath(const char* program) {
    const char* path = std::getenv("PATH");
    if (!path) {
        return false;
    }
    std::string dirs = path;
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty() && std::filesystem::exists(std::filesystem::path(dir) / program)) {
            return true;
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return false;
}

Rgba Near8(Color c) {
    return {c.R8(), c.G8(), c.B8(), 255};
}

/// Checks the scene's known places in the window's back buffer.
void ExpectSceneDrawn() {
    Renderer::DrawFrame();
    SDL_Surface* frame = Renderer::ReadWindowPixels();
    ASSERT_TRUE(frame);
    Letterbox box = Renderer::windowLetterbox();
    auto at = [&](float cx, float cy) {
        Vector2 p = box.CanvasToOutput({cx, cy});
        return PixelAt(frame, static_cast<int>(p.x), static_cast<int>(p.y));
    };
    Rect bar = TestScene::kBarRect;
    float midY = bar.y + bar.height / 2;
    EXPECT_TRUE(Near(at(bar.x + 40, midY), Near8(TestScene::kBar), 6)) << at(bar.x + 40, midY);
    EXPECT_TRUE(Near(at(bar.x + bar.width * 0.45f, midY), Near8(TestScene::kBar), 6));
    EXPECT_TRUE(Near(at(bar.x + bar.width * 0.55f, midY), Near8(TestScene::kNight), 6));
    EXPECT_TRUE(Near(at(0, -900), Near8(TestScene::kNight), 6));
    // The panel's cream centre beside the guest, and its dark outline at the edge.
    Rgba cream = at(-300, 300);
    EXPECT_GT(cream.r, 200);
    EXPECT_GT(cream.g, 200);
    Rgba guest = at(0, 300);
    EXPECT_FALSE(Near(guest, cream, 10)) << "no guest sprite drawn";
    // Some of the label's pixels are lit: the text and its outline, not the background.
    int lit = 0;
    for (float x = -400; x <= 400; x += 4) {
        for (float y = -340; y <= -260; y += 4) {
            lit += !Near(at(x, y), Near8(TestScene::kNight), 20);
        }
    }
    EXPECT_GT(lit, 100);
    SDL_FreeSurface(frame);
}

class WindowSmoke : public ::testing::Test {
protected:
    void SetUp() override {
        SetAppIdentity({.title = "창", .dataDirName = "engine-test", .layers = {}});
        World::Get().Reset();
        Input::ResetAll();
        Time::Reset();
    }
    void TearDown() override {
        World::Get().Reset();
        Platform::Shutdown();
        Input::ResetAll();
        Time::Reset();
        ClearAppIdentity();
    }

    /// Opens the window, checks the scene, then runs the loop until `close` has ended it.
    void RunScene(bool software, void (*close)(SDL_Window*)) {
        PlatformOptions options;
        options.softwareRenderer = software;
        options.acceleratedRenderer = !software;  // GL even on Xvfb, which has no direct rendering
        options.audio = false;
        std::string error;
        ASSERT_TRUE(Platform::Init(options, error)) << error;
        TestScene scene;
        scene.Build();
        Time::SetTargetFrameRate(60);
        ExpectSceneDrawn();

        int quits = 0;
        Input::AddApplicationQuitListener([&] { ++quits; });
        static SDL_Window* window;
        static void (*closer)(SDL_Window*);
        static int frames;
        window = Platform::window();
        closer = close;
        frames = 0;
        int stage = Engine::AddStage(FrameStage::Update, [] {
            if (++frames == 5) {
                closer(window);
            }
        });
        // Bounded: a close that never arrives fails instead of hanging.
        int64_t ran = Platform::Run(600);
        Engine::RemoveStage(stage);
        EXPECT_LT(ran, 600) << "the close button did not end the loop";
        EXPECT_GE(ran, 5);
        EXPECT_EQ(quits, 1);
        Platform::Shutdown();
        EXPECT_FALSE(Renderer::active());
    }
};

TEST_F(WindowSmoke, DummyDriverWithTheSoftwareRenderer) {
    RunScene(true, [](SDL_Window* w) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_CLOSE;
        e.window.windowID = SDL_GetWindowID(w);
        SDL_PushEvent(&e);
    });
}

// Run by XvfbChild below inside xvfb-run; skipped otherwise.
TEST_F(WindowSmoke, X11WindowUnderXvfb) {
    if (!std::getenv(kChildFlag)) {
        GTEST_SKIP() << "runs as the child of XvfbWindowOpensDrawsAndClosesFromTheCloseButton";
    }
    EXPECT_STREQ(SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "x11", "x11");
    RunScene(false, [](SDL_Window* w) {
        std::string error;
        EXPECT_TRUE(PressCloseButton(w, error)) << error;
    });
}

TEST(XvfbChild, XvfbWindowOpensDrawsAndClosesFromTheCloseButton) {
    if (std::getenv(kChildFlag)) {
        GTEST_SKIP() << "already the child";
    }
    if (!OnPath("xvfb-run") || !OnPath("Xvfb")) {
        GTEST_SKIP() << "xvfb-run is not installed";
    }
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // The X11 and GL driver libraries the child loads keep allocations at exit that LeakSanitizer
    // cannot name (they are unloaded by then); leaks of our own code are caught in-process above.
    std::string cmd =
        std::string("env ") + kChildFlag +
        "=1 SDL_VIDEODRIVER=x11 ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x1024x24' '" +
        self + "' --gtest_filter=WindowSmoke.X11WindowUnderXvfb 2>&1";
    FILE* child = popen(cmd.c_str(), "r");
    ASSERT_TRUE(child);
    std::string output;
    std::array<char, 512> buf;
    while (fgets(buf.data(), buf.size(), child)) {
        output += buf.data();
    }
    int status = pclose(child);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

}  // namespace
