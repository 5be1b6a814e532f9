// bungeo: the game. Boots from the loading scene on the in-process backend unless --backend names a
// bungeo-server; --screenshot renders one frame to a PNG without a window (see README.md).

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "app/game/StartupDriver.h"
#include "engine/core/World.h"
#include "engine/files/Paths.h"
#include "engine/log/Log.h"
#include "engine/net/Http.h"
#include "engine/platform/Boot.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"
#include "game/backend/BackendSettings.h"
#include "game/cooking/InputManager.h"
#include "game/data/TitleDataChecker.h"
#include "game/present/lang/ReadingPrefs.h"
#include "game/root/GameComponents.h"
#include "game/root/GameIdentity.h"
#include "game/state/Define.h"

namespace {

// Finds the scene whose SceneName equals `name` exactly, case included: "Lobby" matches and
// "lobby" does not. Empty when none does, which main turns into an error message.
std::optional<Define::Scene> SceneByName(const std::string& name) {
    for (Define::Scene s :
         {Define::Scene::Loading, Define::Scene::Lobby, Define::Scene::Game, Define::Scene::Tutorial}) {
        if (name == Define::SceneName(s)) {
            return s;
        }
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"bungeo: a street stall that bakes 붕어빵"};
    std::string dataDir;
    std::string backendUrl;
    bool offline = false;
    std::string renderer;
    std::string screenshot;
    // Must stay one of the names SceneByName knows, because it is looked up even when --scene is
    // not given.
    std::string sceneName = "Loading";
    int frames = 0;
    bool signIn = false;
    bool debugKeys = false;
    std::string titleDataFile;
    // The three advert options below write straight into its fields, so an option left out keeps
    // that field's default. It is handed to the backend settings after boot.
    service::AdvertSettings adverts;
    app.add_option("--data-dir", dataDir,
                   "Where the player's files are kept (default ~/.local/share/bungeo)");
    bool insecureHttp = false;
    app.add_option("--backend", backendUrl,
                   "Play on a bungeo-server at https://host[:port] instead of in-process "
                   "(http:// only on this machine's loopback)");
    app.add_flag(
        "--insecure-http", insecureHttp,
        "Allow --backend http:// to another machine: the session travels in the clear (test networks)");
    app.add_flag("--offline", offline, "Make every connectivity probe fail, to try the offline paths");
    app.add_option("--renderer", renderer,
                   "\"software\" for SDL's software renderer; \"gl\" for the accelerated one even where "
                   "the display has no direct rendering (by default the software renderer draws there)")
        ->check(CLI::IsMember({"software", "gl"}));
    app.add_option("--screenshot", screenshot, "Render to this PNG without a window, then exit");
    app.add_option("--scene", sceneName,
                   "With --screenshot: the scene to show (Loading, Lobby, Game, Tutorial)");
    app.add_option("--frames", frames, "With --screenshot: frames to run before the picture")
        ->check(CLI::NonNegativeNumber);
    app.add_flag("--sign-in", signIn, "Sign in at once instead of waiting for the sign-in button");
    app.add_flag("--debug-keys", debugKeys,
                 "Developer keys: B a shelf pastry, S a level-up pick, R the receipt, N the notes");
    app.add_option("--check-title-data", titleDataFile,
                   "Check a title-data file, print \"ok\" or every problem, exit");
    app.add_option("--advert-seconds", adverts.rewardedSeconds,
                   "Built-in backend: seconds a rewarded advert must be watched")
        ->check(CLI::Range(0.0, 600.0));
    app.add_option("--advert-skip-seconds", adverts.interstitialSkipSeconds,
                   "Built-in backend: seconds before an interstitial may be skipped")
        ->check(CLI::Range(0.0, 600.0));
    app.add_option("--advert-fill", adverts.fillPercent,
                   "Built-in backend: percent of advert requests filled")
        ->check(CLI::Range(0, 100));
    CLI11_PARSE(app, argc, argv);

    // Handled before anything is booted, so checking a file needs no data directory, display or
    // backend. The checker's result is the exit code.
    if (!titleDataFile.empty()) {
        return RunCheckTitleData(titleDataFile, std::cout);
    }
    // Checked before the boot, so a mistyped name fails at once and not after the start-up.
    std::optional<Define::Scene> scene = SceneByName(sceneName);
    if (!scene) {
        std::cerr << "bungeo: --scene must be Loading, Lobby, Game or Tutorial, not \"" << sceneName
                  << "\"\n";
        return 1;
    }
    // The picture's path doubles as the switch for headless mode. It decides the SDL drivers, the
    // renderer, the sound, how answers are delivered and who steps the frames.
    const bool headless = !screenshot.empty();
    if (headless) {
        // No window and no sound: SDL's dummy drivers, where only the software renderer exists.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        // As with the video driver, the 0 keeps a value already set in the environment. Both
        // variables have to be in place before Platform::Init starts SDL.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }

    engine::BootOptions boot;
    boot.identity = GameIdentity();
    boot.dataDir = dataDir;
    // Not fatal: the message is printed and the start goes on.
    if (!engine::Boot(boot)) {
        std::cerr << "bungeo: cannot use the data directory " << engine::Paths::DataDir().string()
                  << "; the game runs without a log file\n";
    }
    RegisterGameComponents();
    // The player's language (the system's until one is chosen) and text size.
    reading::ApplyStored();
    InputManager::debugKeys = debugKeys;
    engine::net::Http::Install();

    // A reference to the shared settings, so the assignments below change what the rest of the
    // game reads. They are all made before the first scene is loaded.
    BackendSettings& backend = BackendSettings::Current();
    backend.adverts = adverts;
    // Without --backend the transport is left alone, which keeps the in-process backend.
    if (!backendUrl.empty()) {
        backend.transport = BackendSettings::Transport::Http;
        backend.httpUrl = backendUrl;
    }
    if (insecureHttp) {
        // The permission is given in two places, to the backend's settings and to the HTTP layer.
        // Setting one of them leaves the other at its old value.
        backend.allowInsecureHttp = true;
        engine::net::Http::SetInsecureHttpAllowed(true);
        engine::log::Warning(
            "--insecure-http: plain http to another machine is allowed; the session travels in the clear");
    }
    if (offline) {
        engine::net::Http::SetOffline(true);
        engine::log::Warning("Offline mode: every connectivity probe fails");
    }
    if (headless) {
        // Each frame then sees the answers to what the frame before asked, so a picture after N
        // frames always shows the same step.
        backend.deliverAtNextPoll = true;
        engine::net::Http::SetDeliverAtNextPoll(true);
    }

    engine::PlatformOptions platform;
    // A headless run takes the software renderer whatever --renderer says, since the dummy video
    // driver offers no other.
    platform.softwareRenderer = headless || renderer == "software";
    platform.acceleratedRenderer = renderer == "gl";
    platform.hidden = headless;
    platform.audio = !headless;
    std::string error;
    if (!engine::Platform::Init(platform, error)) {
        std::cerr << "bungeo: " << error << "\n";
        return 1;
    }

    StartupDriver driver;
    // The loading scene comes first even when --scene names another one; the driver moves on to
    // that scene after the start-up road.
    engine::World::Get().LoadScene(Define::SceneName(Define::Scene::Loading));
    int status = 0;
    if (headless) {
        // `scene` holds a value here because an unknown name has already ended the program. A
        // failed picture gives exit code 1, but the shutdown below still runs.
        status = driver.Screenshot(*scene, signIn, frames, screenshot) ? 0 : 1;
    } else {
        if (signIn) {
            // Must be asked for before Run, which keeps control until the game ends.
            driver.SignInWhenAsked();
        }
        engine::Platform::Run();
    }
    // The order matters. Saves made while quitting still need the HTTP layer and the backend to
    // get through, so frames are stepped until they are done; then the world is emptied, the HTTP
    // layer reset and the platform shut down last.
    driver.FinishPendingWork();
    engine::World::Get().Reset();
    engine::net::Http::Reset();
    engine::Platform::Shutdown();
    return status;
}
