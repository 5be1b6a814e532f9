// The game as a player starts it: a real window on a virtual X display (Xvfb, started here; SDL's
// dummy video driver when there is none), the in-process backend and the frame loop as the game
// runs it. With the software renderer: the time from launch to the first frame of the title screen
// that takes a touch, the share of one core the title costs while it animates, the share the lobby
// costs at rest, and the lobby's resident memory. Then, on the X display only, the same lobby with
// the default (GL) renderer and where its resident memory goes.

#include <SDL.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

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

constexpr double kRestSeconds = 10;
constexpr double kTitleSeconds = 5;
constexpr int kFrameLimit = 3600;
constexpr const char* kRunFlag = "BUNGEO_BENCH_CLIENT_RUN";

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

/// Resident memory by what it maps, from /proc/self/smaps: each library or file by its name, the
/// heap, thread stacks and other anonymous memory together; largest first.
std::vector<std::pair<std::string, double>> ResidentByMapping() {
    std::ifstream smaps("/proc/self/smaps");
    std::map<std::string, double> kib;
    std::string line, current = "anonymous";
    while (std::getline(smaps, line)) {
        if (line.empty()) {
            continue;
        }
        if (std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < line.find(' ')) {
            // "start-end perms offset dev inode   path"
            std::string path;
            size_t field = 0, at = 0;
            while (field < 5 && at != std::string::npos) {
                at = line.find(' ', at);
                if (at != std::string::npos) {
                    at = line.find_first_not_of(' ', at);
                }
                ++field;
            }
            path = at == std::string::npos ? "" : line.substr(at);
            if (path.empty() || path.rfind("[stack", 0) == 0 || path.rfind("[anon", 0) == 0) {
                current = "anonymous";
            } else {
                const size_t slash = path.rfind('/');
                current = slash == std::string::npos ? path : path.substr(slash + 1);
            }
        } else if (line.rfind("Rss:", 0) == 0) {
            kib[current] += std::strtod(line.c_str() + 4, nullptr);
        }
    }
    std::vector<std::pair<std::string, double>> out;
    for (const auto& [name, k] : kib) {
        out.emplace_back(name, k / 1024);
    }
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return out;
}

void PrintResidentBreakdown(const char* what) {
    const auto parts = ResidentByMapping();
    std::printf("%s: resident memory by mapping (MiB)\n", what);
    double rest = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i < 12) {
            std::printf("  %8.1f  %s\n", parts[i].second, parts[i].first.c_str());
        } else {
            rest += parts[i].second;
        }
    }
    std::printf("  %8.1f  (%zu others)\n", rest, parts.size() > 12 ? parts.size() - 12 : 0);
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
/// the game's launch. `gl`: the default renderer instead of the software one.
int Measure(bool gl);

/// Runs this program again as the measured run ("software" or "gl") and waits for it.
int RunChild(char** argv, const char* renderer) {
    setenv(kRunFlag, renderer, 1);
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

}  // namespace

int main(int, char** argv) {
    if (const char* run = std::getenv(kRunFlag)) {
        return Measure(std::string(run) == "gl");
    }
    VirtualDisplay display;
    if (display.name().empty()) {
        std::printf("no Xvfb: the window is on SDL's dummy video driver\n");
        setenv("SDL_VIDEODRIVER", "dummy", 1);
    } else {
        setenv("DISPLAY", display.name().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
    }
    int status = RunChild(argv, "software");
    if (display.name().empty()) {
        std::printf("rss_lobby_gl_mb skipped: no Xvfb, so no GL renderer to measure\n");
    } else if (status == 0) {
        status = RunChild(argv, "gl");
    }
    return status;
}

namespace {

/// Share of one core (percent) the loop costs over `seconds` of the game's own frame loop, with
/// the frames it ran and drew.
double CpuShare(double seconds, const char* what) {
    const double wall0 = Seconds(CLOCK_MONOTONIC), cpu0 = CpuSeconds();
    const uint64_t skipped0 = Renderer::skippedFrames();
    const int64_t frames = Platform::RunFor(seconds);
    const double wall = Seconds(CLOCK_MONOTONIC) - wall0, cpu = CpuSeconds() - cpu0;
    const auto drawn = frames - static_cast<int64_t>(Renderer::skippedFrames() - skipped0);
    std::printf("%s: %lld frames (%lld drawn) in %.2f s, %.2f s of CPU\n", what,
                static_cast<long long>(frames), static_cast<long long>(drawn), wall, cpu);
    return cpu / wall * 100;
}

int Measure(bool gl) {
    log::SetConsoleEnabled(false);
    const auto dataDir =
        std::filesystem::temp_directory_path() / (gl ? "bungeo-bench-client-gl" : "bungeo-bench-client");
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
    platform.softwareRenderer = !gl;
    platform.acceleratedRenderer = gl;  // Xvfb has no direct rendering: GL only when asked
    std::string error;
    if (!Platform::Init(platform, error)) {
        std::fprintf(stderr, "platform: %s\n", error.c_str());
        return 1;
    }
    std::printf("video driver: %s, renderer: %s\n", SDL_GetCurrentVideoDriver(),
                Renderer::backendName().c_str());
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
    if (!gl) {
        bench::Summary("startup_title_ms", touchable * 1000, "ms");
        bench::Summary("title_cpu_pct", CpuShare(kTitleSeconds, "title"), "%");
    } else {
        std::printf("title with GL: %.1f %% of a core\n", CpuShare(kTitleSeconds, "title, GL"));
    }

    Managers::Game().ChangeScene(Define::Scene::Lobby);
    for (int i = 0; i < kFrameLimit && !LobbyShown(); ++i) {
        Platform::Run(1);
    }
    if (!LobbyShown()) {
        std::fprintf(stderr, "the lobby did not open\n");
        return 1;
    }
    Platform::Run(120);  // the lobby's opening animations and requests settle
    if (gl) {
        std::printf("lobby at rest with GL: %.2f %% of a core\n", CpuShare(2, "lobby at rest, GL"));
        bench::Summary("rss_lobby_gl_mb", bench::ResidentMiB(), "MB");
        PrintResidentBreakdown("lobby, GL");
    } else {
        bench::Summary("lobby_rest_cpu_pct", CpuShare(kRestSeconds, "lobby at rest"), "%");
        bench::Summary("rss_lobby_mb", bench::ResidentMiB(), "MB");
        PrintResidentBreakdown("lobby, software");
    }

    World::Get().Reset();
    net::Http::Reset();
    Platform::Shutdown();
    return 0;
}

}  // namespace
