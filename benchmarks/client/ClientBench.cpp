// The game as a player starts it: a real window on a virtual X display (Xvfb, started here; SDL's
// dummy video driver when there is none), the software renderer, the in-process backend and the
// paced frame loop. Reports the time from launch to the first frame of the title screen that takes
// a touch, then the share of one core the lobby costs while it sits idle for ten seconds, and its
// resident memory.

#include <SDL.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "benchmarks/support/ResidentMemory.h"
#include "benchmarks/support/Summary.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/net/Http.h"
#include "engine/platform/Boot.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"
#include "game/backend/BackendManager.h"
#include "game/root/GameComponents.h"
#include "game/root/GameIdentity.h"
#include "game/state/Define.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"

using namespace engine;

namespace {

constexpr int kIdleSeconds = 10;
constexpr int kFrameLimit = 3600;

double Seconds(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

/// Seconds since this process was started (the kernel's start time, so loading the program and
/// its libraries counts too).
double SinceLaunch() {
    std::ifstream stat("/proc/self/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Field 22, counted after the command name's closing parenthesis (field 2).
    size_t at = all.rfind(')');
    if (at == std::string::npos) {
        return -1;
    }
    std::string rest = all.substr(at + 2);
    long long ticks = 0;
    int field = 3;
    size_t pos = 0;
    while (field < 22 && pos != std::string::npos) {
        pos = rest.find(' ', pos);
        if (pos != std::string::npos) {
            ++pos;
        }
        ++field;
    }
    if (pos == std::string::npos) {
        return -1;
    }
    ticks = std::stoll(rest.substr(pos));
    return Seconds(CLOCK_BOOTTIME) - static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto secs = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    return secs(usage.ru_utime) + secs(usage.ru_stime);
}

bool Shown(const char* name) {
    const GameObject* object = World::Get().Find(name);
    return object && object->activeInHierarchy();
}

/// A finger on `name` for one frame, as the player signs in.
void Tap(const char* name) {
    const GameObject* object = World::Get().Find(name);
    Vector2 corners[4];
    object->transform()->GetRootCorners(corners);
    const Vector2 at = (corners[0] + corners[2]) / 2.f;
    Input::InjectTouchDown(0, at);
    Platform::Run(1);
    Input::InjectTouchUp(0, at);
}

bool LobbyShown() {
    return World::Get().activeSceneName() == Define::SceneName(Define::Scene::Lobby) &&
           !World::Get().sceneLoadPending();
}

/// A virtual X display for the window, so frames reach a window system as they do for a player.
class VirtualDisplay {
public:
    VirtualDisplay() {
        int fds[2];
        if (access("/usr/bin/Xvfb", X_OK) != 0 || pipe(fds) != 0) {
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                  "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char number[16] = {};
        ssize_t n = pid_ > 0 ? read(fds[0], number, sizeof number - 1) : -1;
        close(fds[0]);
        if (n > 0) {
            display_ = ":" + std::to_string(std::atoi(number));
        }
    }
    ~VirtualDisplay() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    /// ":N", or empty when no display could be started.
    const std::string& name() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

/// The measured run, in a process of its own started once the display is up, so its launch is
/// the game's launch.
int Measure();

}  // namespace

int main(int, char** argv) {
    if (std::getenv("BUNGEO_BENCH_CLIENT_RUN")) {
        return Measure();
    }
    VirtualDisplay display;
    if (display.name().empty()) {
        std::printf("no Xvfb: the window is on SDL's dummy video driver\n");
        setenv("SDL_VIDEODRIVER", "dummy", 1);
    } else {
        setenv("DISPLAY", display.name().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
    }
    setenv("BUNGEO_BENCH_CLIENT_RUN", "1", 1);
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        execv("/proc/self/exe", argv);
        _exit(127);
    }
    int status = 1;
    if (child < 0 || waitpid(child, &status, 0) < 0) {
        return 1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

namespace {

int Measure() {
    log::SetConsoleEnabled(false);
    const auto dataDir = std::filesystem::temp_directory_path() / "bungeo-bench-client";
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);  // a first launch each time
    BootOptions boot;
    boot.identity = GameIdentity();
    boot.dataDir = dataDir;
    boot.console = false;
    Boot(boot);
    log::SetConsoleEnabled(false);
    RegisterGameComponents();
    net::Http::Install();

    PlatformOptions platform;
    platform.softwareRenderer = true;
    std::string error;
    if (!Platform::Init(platform, error)) {
        std::fprintf(stderr, "platform: %s\n", error.c_str());
        return 1;
    }
    std::printf("video driver: %s\n", SDL_GetCurrentVideoDriver());
    // The moment the first frame that shows the continue button has been drawn.
    double touchable = -1;
    const int stage = Engine::AddStage(
        FrameStage::Render,
        [&] {
            if (touchable < 0 && Shown("Btn_Continue")) {
                touchable = SinceLaunch();
            }
        },
        1000);
    World::Get().LoadScene(Define::SceneName(Define::Scene::Loading));
    bool signedIn = false;
    for (int i = 0; i < kFrameLimit && touchable < 0; ++i) {
        if (!signedIn && Shown("Btn_SignIn")) {
            Tap("Btn_SignIn");
            signedIn = true;
            continue;
        }
        Platform::Run(1);
    }
    Engine::RemoveStage(stage);
    if (touchable < 0) {
        std::fprintf(stderr, "the title screen never took a touch (see the log in %s)\n", dataDir.c_str());
        return 1;
    }
    bench::Summary("startup_title_ms", touchable * 1000, "ms");

    Managers::Game().ChangeScene(Define::Scene::Lobby);
    for (int i = 0; i < kFrameLimit && !LobbyShown(); ++i) {
        Platform::Run(1);
    }
    if (!LobbyShown()) {
        std::fprintf(stderr, "the lobby did not open\n");
        return 1;
    }
    Platform::Run(120);  // the lobby's opening animations and requests settle
    const double wall0 = Seconds(CLOCK_MONOTONIC), cpu0 = CpuSeconds();
    const uint64_t skipped0 = Renderer::skippedFrames();
    const int64_t frames = Platform::Run(int64_t{60} * kIdleSeconds);
    const double wall = Seconds(CLOCK_MONOTONIC) - wall0, cpu = CpuSeconds() - cpu0;
    const auto drawn = frames - static_cast<int64_t>(Renderer::skippedFrames() - skipped0);
    std::printf("lobby idle: %lld frames (%lld drawn) in %.2f s, %.2f s of CPU\n",
                static_cast<long long>(frames), static_cast<long long>(drawn), wall, cpu);
    bench::Summary("lobby_idle_cpu_pct", cpu / wall * 100, "%");
    bench::Summary("rss_lobby_mb", bench::ResidentMiB(), "MB");

    World::Get().Reset();
    net::Http::Reset();
    Platform::Shutdown();
    return 0;
}

}  // namespace
