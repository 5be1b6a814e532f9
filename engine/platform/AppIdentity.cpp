/*
 * Takes the game's identity at boot and hands each part to its user: the folder name to Paths, the
 * layers to Layers, while the title stays here for AppTitle.
 */
#include "engine/platform/AppIdentity.h"

#include "engine/files/Paths.h"
#include "engine/log/Log.h"

namespace engine {

namespace {

std::string& title() {
    static std::string t;
    return t;
}

}  // namespace

void SetAppIdentity(const AppIdentity& identity) {
    if (identity.title.empty()) {
        log::Fatal("SetAppIdentity: the window title is empty");
    }
    if (identity.dataDirName.empty()) {
        log::Fatal("SetAppIdentity: the data folder's name is empty");
    }
    // Nothing is stored until both emptiness checks have passed, so an empty field leaves the
    // previous identity alone.
    Paths::SetAppName(identity.dataDirName);
    Layers::SetGameLayers(identity.layers);
    title() = identity.title;
}

void ClearAppIdentity() {
    title().clear();
    Paths::SetAppName({});
    Layers::ClearGameLayers();
}

const std::string& AppTitle() {
    if (title().empty()) {
        log::Fatal(
            "Platform: the window title asked for before the game gave it (engine::SetAppIdentity at boot)");
    }
    return title();
}

}  // namespace engine
