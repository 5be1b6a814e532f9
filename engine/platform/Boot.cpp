/*
 * Brings the engine up in a fixed order: identity, console logging, path overrides, data
 * directory, then the services. InstallServices can also be called by itself.
 */
#include "engine/platform/Boot.h"

#include "engine/files/Paths.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/platform/EngineComponents.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/scene/SceneLoader.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/LayoutRebuilder.h"

namespace engine {

void InstallServices() {
    Input::Install();
    EventSystem::Install();
    RoutineScheduler::Install();
    TweenManager::Install();
    LayoutRebuilder::Install();
    SceneLoader::Install();
    RegisterEngineComponents();
}

bool Boot(const BootOptions& options) {
    // Catches only a wholly missing identity; if just one field is empty, SetAppIdentity reports
    // which.
    if (options.identity.title.empty() && options.identity.dataDirName.empty()) {
        log::Fatal("Boot: the game did not say who it is (BootOptions::identity)");
    }
    SetAppIdentity(options.identity);
    log::SetConsoleEnabled(options.console);
    if (!options.dataDir.empty()) {
        Paths::SetDataDir(options.dataDir);
    }
    if (!options.assetRoot.empty()) {
        Paths::SetAssetRoot(options.assetRoot);
    }
    // Comes after the path overrides so that it uses them. With initDataDir off, InitDataDir is
    // not called and ok is true.
    bool ok = !options.initDataDir || Paths::InitDataDir();
    log::Info("Assets from " + Paths::AssetRoot().string());
    InstallServices();
    return ok;
}

}  // namespace engine
