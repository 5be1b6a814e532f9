#pragma once

#include <filesystem>
#include <string>

#include "engine/log/Log.h"
#include "engine/platform/Boot.h"
#include "game/root/GameComponents.h"
#include "game/root/GameIdentity.h"

namespace bench {

/// The engine booted headless on a data directory of the suite's own (under the temporary folder),
/// with the console quiet and the game's template types registered: what a suite that loads the
/// game's scenes needs before its first benchmark.
inline void BootGame(const std::string& suite) {
    engine::log::SetConsoleEnabled(false);
    engine::BootOptions boot;
    boot.identity = GameIdentity();
    boot.dataDir = std::filesystem::temp_directory_path() / ("bungeo-bench-" + suite);
    boot.console = false;
    engine::Boot(boot);
    engine::log::SetConsoleEnabled(false);
    RegisterGameComponents();
}

}  // namespace bench
