// Where the window goes and what the player sees of it: the default window fits the display's
// usable area, and F11 covers the whole display with a letterboxed picture and gives the window
// back. The screen checks look at the X server's own framebuffer (Xvfb -fbdir), so they see what
// a player would, not what the renderer meant to draw; they run on a bare server, with no window
// manager, where SDL's own full-screen request goes unanswered.

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/AppIdentity.h"
#include "engine/platform/Platform.h"
#include "engine/platform/WindowFit.h"
#include "engine/platform/WindowSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/time/Time.h"
#include "tests/support/TempDir.h"

namespace engine {
inline void PrintTo(const WindowRect& r, std::ostream* os) {
    *os << r.w << "x" << r.h << " at " << r.x << "," << r.y;
}
}  // namespace engine

using namespace engine;

namespace {

TEST(FitWindowTest, AWindowAndItsFrameFitTheUsableAreaInTheirOwnShape) {
    struct Case {
        const char* name;
        int w, h;
        WindowRect usable;
        FrameBorders frame;
        WindowRect expected;
    };
    const Case cases[] = {
        {"fits as asked, centred", 540, 960, {0, 0, 1920, 1200}, {}, {690, 120, 540, 960}},
        {"a 1280 x 1024 screen and a title bar",
         540,
         960,
         {0, 0, 1280, 1024},
         {40, 1, 1, 1},
         {370, 51, 540, 960}},
        {"the same with a panel: shrunk, 9:16 kept",
         540,
         960,
         {0, 0, 1280, 976},
         {30, 1, 1, 1},
         {374, 30, 531, 945}},
        {"a short laptop screen", 540, 960, {0, 0, 1366, 728}, {30, 2, 2, 2}, {487, 30, 391, 696}},
        {"too wide", 1600, 900, {0, 0, 1024, 768}, {}, {0, 96, 1024, 576}},
        {"a usable area that does not start at the origin",
         540,
         960,
         {1920, 40, 1080, 1880},
         {},
         {2190, 500, 540, 960}},
        {"a degenerate request", 0, -5, {0, 0, 100, 100}, {}, {49, 49, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowRect r = FitWindow(c.w, c.h, c.usable, c.frame);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.w, c.expected.w);
        EXPECT_EQ(r.h, c.expected.h);
        EXPECT_GE(r.y - c.frame.top, c.usable.y);
        EXPECT_LE(r.y + r.h + c.frame.bottom, c.usable.y + c.usable.h) << "not off the bottom";
    }
}

constexpr const char* kChildFlag = "BUNGEO_WINDOW_PLACE_FBDIR";
constexpr int kScreenW = 1280, kScreenH = 1024;

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
    friend void PrintTo(const Rgb& c, std::ostream* os) {
        *os << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
    }
};

/// The X server's screen as Xvfb keeps it in its framebuffer file (an XWD image).
class Screen {
public:
    explicit Screen(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (data_.size() < 100) {
            return;
        }
        headerSize_ = Field(0);
        width_ = Field(4);
        height_ = Field(5);
        lsbFirst_ = Field(7) == 0;
        bitsPerPixel_ = Field(11);
        bytesPerLine_ = Field(12);
        const uint32_t colours = Field(19);
        offset_ = headerSize_ + colours * 12;
    }
    bool ok() const {
        return bitsPerPixel_ == 32 && width_ == kScreenW && height_ == kScreenH &&
               data_.size() >= offset_ + static_cast<size_t>(bytesPerLine_) * height_;
    }
    Rgb At(int x, int y) const {
        const size_t at = offset_ + static_cast<size_t>(y) * bytesPerLine_ + static_cast<size_t>(x) * 4;
        const auto byte = [&](size_t i) { return static_cast<uint8_t>(data_[at + i]); };
        const uint32_t p =
            lsbFirst_ ? byte(0) | byte(1) << 8 | byte(2) << 16 | static_cast<uint32_t>(byte(3)) << 24
                      : static_cast<uint32_t>(byte(0)) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
        return {static_cast<int>(p >> 16 & 0xff), static_cast<int>(p >> 8 & 0xff),
                static_cast<int>(p & 0xff)};
    }

private:
    uint32_t Field(int i) const {
        const auto* p = reinterpret_cast<const uint8_t*>(data_.data()) + i * 4;
        return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
    }
    std::vector<char> data_;
    uint32_t headerSize_ = 0, width_ = 0, height_ = 0, bitsPerPixel_ = 0, bytesPerLine_ = 0;
    size_t offset_ = 0;
    bool lsbFirst_ = true;
};

constexpr Rgb kColumn{40, 160, 90};
constexpr Rgb kBlack{0, 0, 0};

/// The column's colour exactly inside `r` (checked a pixel in from each edge and across the
/// middle), and with `blackAround` black a few pixels outside it where the screen goes on.
void ExpectPicture(const Screen& screen, WindowRect r, const char* when, bool blackAround = true) {
    SCOPED_TRACE(when);
    ASSERT_TRUE(screen.ok());
    // A window manager may round the window's corners (jwm does): there the corners are its own.
    const int in = blackAround ? 0 : 6;
    const int left = r.x + in, right = r.x + r.w - 1 - in, top = r.y + in, bottom = r.y + r.h - 1 - in;
    for (int y : {top, (top + bottom) / 2, bottom}) {
        for (int x : {left, (left + right) / 2, right}) {
            EXPECT_EQ(screen.At(x, y), kColumn) << x << "," << y;
        }
        if (!blackAround) {
            continue;
        }
        if (left >= 4) {
            EXPECT_EQ(screen.At(left - 4, y), kBlack) << "left of the picture, row " << y;
        }
        if (right + 4 < kScreenW) {
            EXPECT_EQ(screen.At(right + 4, y), kBlack) << "right of the picture, row " << y;
        }
    }
    for (int x : {left, (left + right) / 2, right}) {
        if (!blackAround) {
            break;
        }
        if (top >= 4) {
            EXPECT_EQ(screen.At(x, top - 4), kBlack) << "above the picture";
        }
        if (bottom + 4 < kScreenH) {
            EXPECT_EQ(screen.At(x, bottom + 4), kBlack) << "below the picture";
        }
    }
}

void PressF11() {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_F11;
    e.key.windowID = SDL_GetWindowID(Platform::window());
    SDL_PushEvent(&e);
    Platform::Run(30);  // the toggle, then frames drawn at the new size (a manager takes its time)
}

/// The screen now. Xvfb draws the pointer into its framebuffer (and a manager may move it onto
/// the window): it goes to the bottom left corner first, a place no check looks at.
Screen Capture(const std::string& framebuffer) {
    SDL_WarpMouseGlobal(0, kScreenH - 1);
    Platform::Run(2);
    return Screen(framebuffer);
}

/// The window's own area on the screen.
WindowRect Placed() {
    WindowRect r;
    SDL_GetWindowPosition(Platform::window(), &r.x, &r.y);
    SDL_GetWindowSize(Platform::window(), &r.w, &r.h);
    return r;
}

constexpr const char* kManagedFlag = "BUNGEO_WINDOW_PLACE_MANAGED";

// Run by WindowOnABareXServer and WindowUnderAWindowManager below inside xvfb-run; skipped
// otherwise.
TEST(WindowPlace, FullScreenAndBack) {
    const char* fbdir = std::getenv(kChildFlag);
    if (!fbdir) {
        GTEST_SKIP() << "runs as the child of WindowOnABareXServer and WindowUnderAWindowManager";
    }
    const bool managed = std::getenv(kManagedFlag) != nullptr;
    const std::string framebuffer = std::string(fbdir) + "/Xvfb_screen0";
    SetAppIdentity({.title = "창 자리 시험", .dataDirName = "engine-window-place", .layers = {}});
    PlatformOptions options;
    options.audio = false;
    std::string error;
    // The manager starts next to this process: the window opens once it is there.
    for (int tries = 0;; ++tries) {
        ASSERT_TRUE(Platform::Init(options, error)) << error;
        if (!managed || HasWindowManager(Platform::window()) || tries == 100) {
            break;
        }
        Platform::Shutdown();
        SDL_Delay(50);
    }
    ASSERT_EQ(HasWindowManager(Platform::window()), managed);
    EXPECT_TRUE(Renderer::isSoftware()) << "Xvfb has no direct rendering: GL would be software too";
    Time::SetTargetFrameRate(60);
    GameObject::Create("Camera")->AddComponent<Camera>()->SetBackgroundColor(
        {kColumn.r / 255.f, kColumn.g / 255.f, kColumn.b / 255.f, 1});
    Platform::Run(15);
    WindowRect windowed = Placed();
    if (managed) {
        // Framed and above the manager's panel: the whole frame inside the usable area.
        SDL_Rect usable{};
        ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
        EXPECT_LE(usable.h, kScreenH - 80) << "the manager keeps its panel";
        FrameBorders frame;
        ASSERT_EQ(SDL_GetWindowBordersSize(Platform::window(), &frame.top, &frame.left, &frame.bottom,
                                           &frame.right),
                  0);
        EXPECT_GT(frame.top, 0) << "a title bar";
        EXPECT_GE(windowed.y - frame.top, usable.y);
        EXPECT_LE(windowed.y + windowed.h + frame.bottom, usable.y + usable.h) << "not off the bottom";
        EXPECT_NEAR(static_cast<double>(windowed.w) / windowed.h, 540.0 / 960, 0.01) << "its shape kept";
    } else {
        // 540 x 960 fits the bare 1280 x 1024 screen: as asked, centred.
        EXPECT_EQ(windowed, (WindowRect{370, 32, 540, 960}));
    }
    ExpectPicture(Capture(framebuffer), windowed, "the window as it opened", !managed);

    PressF11();
    EXPECT_TRUE(Platform::isFullscreen());
    EXPECT_EQ(Placed(), (WindowRect{0, 0, kScreenW, kScreenH}));
    // The 9:16 column of a 1280 x 1024 screen: 576 wide, bars of 352 each side, top to bottom.
    ExpectPicture(Capture(framebuffer), {352, 0, 576, 1024}, "full screen");

    PressF11();
    EXPECT_FALSE(Platform::isFullscreen());
    EXPECT_EQ(Placed(), windowed) << "the window's place and size given back";
    ExpectPicture(Capture(framebuffer), windowed, "the window given back", !managed);

    Platform::Shutdown();
    World::Get().Reset();
    Input::ResetAll();
    Time::Reset();
    ClearAppIdentity();
}

/// Runs FullScreenAndBack in a child on a fresh Xvfb that keeps its screen in `fbdir`, with
/// `before` started first on that display (a window manager; empty: none).
void RunOnXvfb(const std::string& before) {
    test::TempDir fbdir;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string child = "'" + self + "' --gtest_filter=WindowPlace.FullScreenAndBack";
    // The X11 driver libraries the child loads keep allocations at exit that LeakSanitizer cannot
    // name; leaks of our own code are caught by the in-process tests.
    std::string cmd =
        std::string("env ") + kChildFlag + "='" + fbdir.path().string() + "' " +
        (before.empty() ? "" : std::string(kManagedFlag) + "=1 ") +
        "SDL_VIDEODRIVER=x11 ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x1024x24 -fbdir " +
        fbdir.path().string() + "' ";
    cmd += before.empty() ? child : "sh -c \"" + before + " >/dev/null 2>&1 & exec " + child + "\"";
    cmd += " 2>&1";
    FILE* pipe = popen(cmd.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string output;
    std::array<char, 512> buf;
    while (fgets(buf.data(), buf.size(), pipe)) {
        output += buf.data();
    }
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

bool Installed(const char* programs) {
    return std::system((std::string("for p in ") + programs + "; do command -v $p >/dev/null || exit 1; done")
                           .c_str()) == 0;
}

TEST(WindowPlace, WindowOnABareXServer) {
    if (std::getenv(kChildFlag)) {
        GTEST_SKIP() << "already the child";
    }
    if (!Installed("xvfb-run Xvfb")) {
        GTEST_SKIP() << "xvfb-run is not installed";
    }
    RunOnXvfb("");
}

TEST(WindowPlace, WindowUnderAWindowManager) {
    if (std::getenv(kChildFlag)) {
        GTEST_SKIP() << "already the child";
    }
    if (!Installed("xvfb-run Xvfb jwm")) {
        GTEST_SKIP() << "xvfb-run or jwm is not installed";
    }
    // A title bar on each window and a tall panel along the bottom, as on a desktop: on the
    // 1280 x 1024 screen a 540 x 960 window with its frame does not fit above the panel.
    test::TempDir home;
    const auto config = home.Write("jwmrc", R"(<?xml version="1.0"?>
<JWM>
  <Tray x="0" y="-1" height="80" autohide="off"><Spacer/></Tray>
</JWM>
)");
    RunOnXvfb("jwm -f '" + config.string() + "'");
}

}  // namespace
