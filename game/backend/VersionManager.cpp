/*
 * Fetches the published version document in a routine, trims it and opens the update popup when it
 * names a version other than the running one. The web callback and the routine share one request
 * object, and the routine waits on its `done` flag.
 */
#include "game/backend/VersionManager.h"

#include <memory>

#include "engine/log/Log.h"
#include "engine/net/Http.h"
#include "engine/routine/Waits.h"
#include "game/backend/BackendCalls.h"
#include "game/backend/BackendManager.h"
#include "game/backend/BackendSettings.h"
#include "game/state/Managers.h"

std::string VersionManager::ApplicationVersion() {
    return BUNGEO_VERSION;
}

bool VersionManager::AsksForUpdate(bool fetched, const std::string& newVersion,
                                   const std::string& nowVersion) {
    // There is no ordering: with "0.1.0" running, both "0.2.0" and "0.0.9" ask for an update.
    return fetched && !newVersion.empty() && newVersion != nowVersion;
}

std::string VersionManager::ReadVersionDocument(const std::string& body) {
    const char* space = " \t\r\n";
    size_t first = body.find_first_not_of(space);
    if (first == std::string::npos) {
        return {};
    }
    // For " 0.1.0\n", `first` is 1 and `last` is 5, so five characters are kept.
    size_t last = body.find_last_not_of(space);
    return body.substr(first, last - first + 1);
}

void VersionManager::Init() {
    Managers::PlayRoutine(CheckVersion());
}

engine::Routine VersionManager::CheckVersion() {
    struct Request {
        bool done = false;
        engine::net::HttpResponse answer;
    };
    // Shared with the callback, so a late answer still has somewhere to go if the routine has
    // ended by then.
    auto request = std::make_shared<Request>();
    const std::string address = url.empty() ? BackendSettings::Current().VersionUrl() : url;
    engine::net::Http::Get(address, [request](const engine::net::HttpResponse& answer) {
        request->answer = answer;
        // Set after the answer is stored, because the routine reads the answer once this is true.
        request->done = true;
    });
    co_await engine::WaitUntil([&request] { return request->done; });

    const bool fetched = request->answer.Succeeded();
    nowAppVersion = ApplicationVersion();
    newAppVersion = fetched ? ReadVersionDocument(request->answer.body) : std::string();
    if (!fetched) {
        engine::log::Warning("Version check: cannot fetch " + address + " (" + request->answer.Describe() +
                             ")");
        co_return;
    }
    if (!AsksForUpdate(fetched, newAppVersion, nowAppVersion)) {
        co_return;
    }
    Managers::Backend().calls().startup.Call(&StartupViews::ShowRequestVersion, newAppVersion, nowAppVersion);
}
