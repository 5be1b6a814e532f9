/*
 * Works out where assets are read from and where the player's files go, from overrides,
 * environment variables, build definitions and the place of the executable. Nothing is cached:
 * each call searches again, so a changed override takes effect at once. The overrides and the
 * application name share one static state, in which an empty value means not set. The name must be
 * set before InitDataDir, and before DataDir unless a directory was chosen.
 */
#include "engine/files/Paths.h"

#include <cstdlib>
#include <system_error>

#include "engine/log/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

struct PathState {
    std::string appName;
    fs::path dataDirOverride;
    fs::path assetRootOverride;
};

PathState& state() {
    static PathState s;
    return s;
}

// A variable that is set but empty counts as unset, so the search goes on to the next place.
fs::path FromEnv(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? fs::path(value) : fs::path();
}

/// The assets of an installed game, where `cmake --install` or the package put them beside the
/// binary (`<prefix>/bin/<game>` reads `<prefix>/share/<game>/assets`); empty when not installed.
fs::path InstalledAssetRoot() {
#ifdef ENGINE_INSTALL_ASSET_DIR
    if (fs::path exe = Paths::ExecutableDir(); !exe.empty()) {
        std::error_code ec;
        // Folds the `..` parts as text: `/opt/g/bin` with `../share/g/assets` gives
        // `/opt/g/share/g/assets`.
        fs::path installed = (exe / ENGINE_INSTALL_ASSET_DIR).lexically_normal();
        if (fs::is_directory(installed, ec)) {
            return installed;
        }
    }
#endif
    return {};
}

}  // namespace

fs::path Paths::ExecutableDir() {
    std::error_code ec;
    // On Linux this link points to the running binary, whatever the working directory is.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

fs::path Paths::AssetRoot() {
    if (!state().assetRootOverride.empty()) {
        return state().assetRootOverride;
    }
#ifdef ENGINE_ASSET_DIR_ENV
    // Taken as given, without a check that the folder exists: a mistyped value shows up as missing
    // assets and does not fall through to the places below.
    if (fs::path env = FromEnv(ENGINE_ASSET_DIR_ENV); !env.empty()) {
        return env;
    }
#endif
    // An installed binary reads its own prefix first, so it never depends on the tree it was built in.
    if (fs::path installed = InstalledAssetRoot(); !installed.empty()) {
        return installed;
    }
#ifdef ENGINE_BUILD_ASSET_DIR
    {
        std::error_code ec;
        fs::path built(ENGINE_BUILD_ASSET_DIR);
        if (fs::is_directory(built, ec)) {
            return built;
        }
    }
#endif
    if (fs::path exe = ExecutableDir(); !exe.empty()) {
        return exe.parent_path() / "assets";
    }
    return fs::path("assets");
}

fs::path Paths::SourceAssetRoot() {
#ifdef ENGINE_SOURCE_DIR
    return fs::path(ENGINE_SOURCE_DIR) / "assets";
#else
    return {};
#endif
}

fs::path Paths::FindAsset(std::string_view relativePath) {
    std::error_code ec;
    fs::path cooked = AssetRoot() / relativePath;
    if (fs::is_regular_file(cooked, ec)) {
        return cooked;
    }
    // A test that points the asset root somewhere else must not see the checkout's files, and an
    // installed game must not either: what its package lacks is missing.
    if (!state().assetRootOverride.empty() || AssetRoot() == InstalledAssetRoot()) {
        // Without an installed folder InstalledAssetRoot is empty while AssetRoot never is, so the
        // comparison cannot match by accident in a build tree.
        return {};
    }
    if (fs::path source = SourceAssetRoot(); !source.empty()) {
        fs::path file = source / relativePath;
        if (fs::is_regular_file(file, ec)) {
            return file;
        }
    }
    return {};
}

void Paths::SetAppName(std::string name) {
    // The explicit length 3 brings the null character into the forbidden set; without it the text
    // would end after the backslash. "." and ".." hold no separator but would lead out of a folder
    // of the game's own, so they are refused by name.
    if (!name.empty() && (name == "." || name == ".." ||
                          name.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos)) {
        log::Fatal("Paths: the application name \"" + name + "\" is not a single folder name");
    }
    state().appName = std::move(name);
}

const std::string& Paths::AppName() {
    if (state().appName.empty()) {
        log::Fatal(
            "Paths: the application name asked for before the game gave it (engine::SetAppIdentity at boot)");
    }
    return state().appName;
}

fs::path Paths::DataDir() {
    if (!state().dataDirOverride.empty()) {
        return state().dataDirOverride;
    }
    const std::string& name = AppName();
    // A relative XDG_DATA_HOME is ignored, as the XDG specification asks, and HOME is tried next.
    if (fs::path xdg = FromEnv("XDG_DATA_HOME"); !xdg.empty() && xdg.is_absolute()) {
        return xdg / name;
    }
    if (fs::path home = FromEnv("HOME"); !home.empty()) {
        return home / ".local" / "share" / name;
    }
    return fs::current_path() / ("." + name);
}

void Paths::SetDataDir(fs::path dir) {
    state().dataDirOverride = std::move(dir);
}

void Paths::SetAssetRoot(fs::path dir) {
    state().assetRootOverride = std::move(dir);
}

bool Paths::InitDataDir() {
    // Asked for even when the data directory is overridden, because the log file is named after
    // it.
    const std::string& name = AppName();
    fs::path dir = DataDir();
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) {
        log::Error("Cannot create the data directory " + dir.string() + ": " + ec.message());
        return false;
    }
    // Opened only once the folder exists. The true below speaks for the directory, not for the log
    // file.
    log::OpenFile((dir / (name + ".log")).string());
    return true;
}

}  // namespace engine
