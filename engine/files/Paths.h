#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

/// Where the game finds its assets and keeps the player's files. The places to look for assets are
/// the build's to say (the compile definitions ENGINE_ASSET_DIR_ENV, ENGINE_BUILD_ASSET_DIR,
/// ENGINE_SOURCE_DIR and ENGINE_INSTALL_ASSET_DIR); the name of the player's folder is the game's,
/// told at boot (SetAppName, through SetAppIdentity).
class Paths {
public:
    /// The cooked asset root: the environment variable the build named (ENGINE_ASSET_DIR_ENV), else
    /// the installed layout beside the binary (ENGINE_INSTALL_ASSET_DIR, relative to it), else the
    /// build's asset folder, else `<exe dir>/../assets`.
    static std::filesystem::path AssetRoot();
    /// The source `assets/` folder of the checkout the binary was built from (development only:
    /// text assets are read from there when the cooked copy is missing).
    static std::filesystem::path SourceAssetRoot();
    /// The file for an asset path relative to the asset root ("Prefabs/UI/Popup/Popup_Shop.json"):
    /// the cooked copy, else (in a build tree only) the source copy; empty when neither exists.
    static std::filesystem::path FindAsset(std::string_view relativePath);

    /// Names the player's folder and the log file in it (`<name>.log`): a single path component,
    /// fatal otherwise. An empty name forgets it (tests).
    static void SetAppName(std::string name);
    /// The name the game gave; fatal when it gave none.
    static const std::string& AppName();

    /// The player's data directory: `$XDG_DATA_HOME/<name>`, else `~/.local/share/<name>`, else
    /// `./.<name>`, unless SetDataDir chose another (which needs no name). Not created by this call.
    static std::filesystem::path DataDir();
    /// Overrides the data directory (`--data-dir`, tests). An empty path returns to the default.
    static void SetDataDir(std::filesystem::path dir);
    /// Creates the data directory and opens the debug log file in it (`<name>.log`). Answers false
    /// (after logging why) when the directory cannot be made; the game then runs without a log file.
    static bool InitDataDir();

    /// Overrides the asset root for this process (tests); empty returns to the default search.
    static void SetAssetRoot(std::filesystem::path dir);
    /// The directory of the running executable; empty when it cannot be found.
    static std::filesystem::path ExecutableDir();
};

}  // namespace engine
