#pragma once

#include <filesystem>

#include "engine/platform/AppIdentity.h"

namespace engine {

struct BootOptions {
    /// Who the game is (required): Boot hands it to SetAppIdentity first.
    AppIdentity identity;
    /// The player's data directory; empty for the default (Paths::DataDir).
    std::filesystem::path dataDir;
    /// The asset root; empty for the default search (Paths::AssetRoot).
    std::filesystem::path assetRoot;
    /// Creates the data directory and opens the debug log file in it.
    bool initDataDir = true;
    /// Writes the log to standard error too.
    bool console = true;
};

/// Registers every engine service's frame stage (routines, tweens, pointer events, input, layout)
/// and the scene loader, registers the engine's component types and points the asset hooks
/// (sprite resolver, animator controllers) at Resources. Safe to call again.
void InstallServices();

/// Start-up shared by the game, the test harness and the benchmarks: the game's identity, paths,
/// data directory and log file, then InstallServices. Fatal without an identity. Answers false when the data
/// directory cannot be made (the engine still runs, without a log file).
bool Boot(const BootOptions& options);

}  // namespace engine
