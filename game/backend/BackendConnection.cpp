/*
 * Builds the backend client for one of two transports and ties its polling to the frame loop. With
 * the HTTP transport nothing else is set up; otherwise a factory opens the service in process, and
 * a local host handler answers the health and version paths. The factory and the handler meet only
 * in a shared start state: one writes the problems found, the other waits for them under the
 * mutex. The destructor undoes the frame stage and the handler.
 */
#include "game/backend/BackendConnection.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "engine/core/Engine.h"
#include "engine/core/FrameWake.h"
#include "engine/files/Paths.h"
#include "engine/log/Log.h"
#include "engine/net/Http.h"
#include "game/backend/VersionManager.h"
#include "game/data/TitleDataChecker.h"
#include "service/client/BackendClient.h"
#include "service/client/InProcessTransport.h"
#include "service/client/PersistingTransport.h"

namespace {

/// How long the health check waits for the in-process service to open before it answers anyway.
constexpr std::chrono::seconds kStartWait{30};
/// Problems listed on screen; the log has all of them.
constexpr size_t kProblemsShown = 2;

// Paths given in the settings win over the defaults. When no title data directory is set and the
// asset is not found either, the option keeps its own default.
service::ServiceOptions InProcessOptions(const BackendSettings& settings) {
    service::ServiceOptions options;
    options.databasePath =
        settings.databasePath.empty() ? engine::Paths::DataDir() / "backend.sqlite" : settings.databasePath;
    if (!settings.titleDataDir.empty()) {
        options.titleDataDir = settings.titleDataDir;
    } else if (auto file = engine::Paths::FindAsset("TitleData/TitleData.json"); !file.empty()) {
        // The option takes a directory, so the file found is reduced to its parent.
        options.titleDataDir = file.parent_path();
    }
    options.validator = [](const service::TitleDataMap& titleData) { return CheckTitleData(titleData); };
    options.clock = settings.clock;
    options.drawSeed = settings.serviceDrawSeed;
    options.adverts = settings.adverts;
    if (!options.adverts.dir) {
        options.adverts.dir = engine::Paths::AssetRoot() / "Adverts";
    }
    return options;
}

engine::net::HttpResponse Answer(int status, std::string body) {
    engine::net::HttpResponse r;
    r.answered = true;
    r.status = status;
    r.body = std::move(body);
    return r;
}

}  // namespace

/// Filled on the client's worker thread when the in-process service has opened (or refused to);
/// read by the health check on a web worker.
struct BackendConnection::StartState {
    // Guards the two fields below, which are written and read on different threads.
    std::mutex mutex;
    std::condition_variable opened;
    bool done = false;
    std::vector<std::string> problems;

    // Stores the problems before raising the flag, both under the lock, so a waiter that sees done
    // also sees the full list. An empty list means the service opened.
    void Finish(std::vector<std::string> found) {
        {
            std::lock_guard lock(mutex);
            problems = std::move(found);
            done = true;
        }
        opened.notify_all();
    }
};

BackendConnection::BackendConnection(const BackendSettings& settings)
    : start_(std::make_shared<StartState>()) {
    service::BackendClient::Options clientOptions;
    clientOptions.deliverAtNextPoll = settings.deliverAtNextPoll;
    // Asks for a frame when an answer arrives, since answers are delivered only by the poll in a
    // frame stage.
    clientOptions.onAnswer = [] { engine::FrameWake::Request(); };
    if (settings.transport == BackendSettings::Transport::Http) {
        service::HttpTransportOptions http;
        http.baseUrl = settings.httpUrl;
        http.allowInsecureHttp = settings.allowInsecureHttp;
        client_ = service::BackendClient::Http(http, clientOptions);
        engine::log::Info("Backend: bungeo-server at " + settings.httpUrl);
        PollEveryFrame();
        return;
    }

    service::ServiceOptions options = InProcessOptions(settings);
    engine::log::Info("Backend: in-process service, database " + options.databasePath.string());
    // The factory and the handler each hold their own reference, so the state stays valid for them
    // whatever happens to this object.
    std::shared_ptr<StartState> start = start_;
    client_ = std::make_unique<service::BackendClient>(
        [options, start, persist = settings.persistStorage]() -> std::unique_ptr<service::Transport> {
            auto transport = std::make_unique<service::InProcessTransport>(options);
            // Must come before the transport is moved into the persisting wrapper below.
            start->Finish(transport->Problems());
            if (persist) {
                const std::filesystem::path& db = options.databasePath;
                // SQLite may keep recent changes in these side files, so they go along with the
                // database.
                std::vector<std::filesystem::path> files{db, db.string() + "-wal", db.string() + "-journal"};
                return std::make_unique<service::PersistingTransport>(std::move(transport), std::move(files),
                                                                      persist);
            }
            return transport;
        },
        clientOptions);

    engine::net::Http::SetLocalHost(BackendSettings::kLocalHost, [start](const std::string& path) {
        // Answered without waiting for the service to open.
        if (path == "/version") {
            return Answer(200, VersionManager::ApplicationVersion());
        }
        if (path != "/health") {
            return Answer(404, "no document " + path);
        }
        std::unique_lock lock(start->mutex);
        // The predicate is checked first, so a service that has already opened costs no wait, and
        // a spurious wake-up does not end it.
        if (!start->opened.wait_for(lock, kStartWait, [&] { return start->done; })) {
            return Answer(503, "게임 서버가 아직 준비되지 않았습니다.");
        }
        if (!start->problems.empty()) {
            return Answer(503, StartFailureMessage(start->problems));
        }
        return Answer(200, "ok\n");
    });
    servesLocalHost_ = true;
    PollEveryFrame();
}

void BackendConnection::PollEveryFrame() {
    // The stage holds a raw pointer: the client must exist before this call, and the stage must go
    // before the client does.
    service::BackendClient* client = client_.get();
    pollStage_ = engine::Engine::AddStage(engine::FrameStage::Continuations, [client] { client->Poll(); });
}

BackendConnection::~BackendConnection() {
    // Runs before the members are destroyed, so no later poll reaches a dead client.
    engine::Engine::RemoveStage(pollStage_);
    if (servesLocalHost_) {
        engine::net::Http::SetLocalHost(BackendSettings::kLocalHost, nullptr);
    }
}

std::string BackendConnection::StartFailureMessage(const std::vector<std::string>& problems) {
    std::string text = "게임 서버를 시작하지 못했습니다.";
    for (size_t i = 0; i < problems.size() && i < kProblemsShown; ++i) {
        text += "\n- " + problems[i];
    }
    // Five problems give two listed lines and a last one counting the other 3.
    if (problems.size() > kProblemsShown) {
        text += "\n(외 " + std::to_string(problems.size() - kProblemsShown) + "건, 로그 참고)";
    }
    return text;
}
