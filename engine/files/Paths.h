#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

/// Where the game finds its assets and keeps the player's files.
class Paths {
public:
    /// The cooked asset root: env BUNGEO_ASSET_DIR, else the installed layout beside the binary
    /// (`<exe dir>/../share/bungeo/assets`), else the build's asset folder, else `<exe dir>/../assets`.
    static std::filesystem::path AssetRoot();
    /// The source `assets/` folder of the checkout the binary was built from (development only:
    /// text assets are read from there when the cooked copy is missing).
    static std::filesystem::path SourceAssetRoot();
    /// The file for an asset path relative to the asset root ("Prefabs/UI/Popup/Popup_Shop.json"):
    /// the cooked copy, else (in a build tree only) the source copy; empty when neither exists.
    static std::filesystem::path FindAsset(std::string_view relativePath);

    /// The player's data directory: `$XDG_DATA_HOME/bungeo`, else `~/.local/share/bungeo`, unless
    /// SetDataDir chose another. Not created by this call.
    static std::filesystem::path DataDir();
    /// Overrides the data directory (`--data-dir`, tests). An empty path returns to the default.
    static void SetDataDir(std::filesystem::path dir);
    /// Creates the data directory and opens the debug log file in it ("bungeo.log"). Answers false
    /// (after logging why) when the directory cannot be made; the game then runs without a log file.
    static bool InitDataDir();

    /// Overrides the asset root for this process (tests); empty returns to the default search.
    static void SetAssetRoot(std::filesystem::path dir);
    /// The directory of the running executable; empty when it cannot be found.
    static std::filesystem::path ExecutableDir();
};

}  // namespace engine
