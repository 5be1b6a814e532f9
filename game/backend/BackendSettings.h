#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "service/adverts/AdvertSettings.h"
#include "service/util/Clock.h"

/// How the game reaches its backend and where its start-up requests go. The executable fills it in
/// from its command line before the loading scene starts; tests fill it in too.
struct BackendSettings {
    enum class Transport { InProcess, Http };

    Transport transport = Transport::InProcess;
    /// The bungeo-server for Transport::Http: "https://host[:port]", or "http://host:port" on the
    /// loopback.
    std::string httpUrl;
    /// Lets http:// reach a server off the loopback, in the clear (`--insecure-http`).
    bool allowInsecureHttp = false;
    /// The connectivity probe's address; empty for the backend's own health check.
    std::string probeUrl;
    /// The published version document's address; empty for the backend's own "/version".
    std::string versionUrl;
    /// The in-process service's database; empty for `DataDir()/backend.sqlite`.
    std::filesystem::path databasePath;
    /// The title data the in-process service is seeded from; empty for the cooked `TitleData/`.
    std::filesystem::path titleDataDir;
    /// The in-process service's wall clock (fire-gas recharge, ticket expiry); null for the system
    /// clock. The simulator moves one with its frames.
    std::shared_ptr<const service::Clock> clock;
    /// The in-process service's draws as a fixed sequence from this seed (the simulator's replays);
    /// none for the system's random source.
    std::optional<uint64_t> serviceDrawSeed;
    /// How the in-process service serves adverts; its card directory is the cooked `Adverts/` when
    /// `adverts.dir` is unset.
    service::AdvertSettings adverts;
    /// Copies the in-process service's database to lasting storage and answers whether it was kept;
    /// when set, every call that may have written waits for it before its answer is handed back
    /// (the browser build, whose files live in memory until copied to IndexedDB).
    std::function<bool()> persistStorage;
    /// Tests: every backend answer and web request arrives at the first frame after it was made.
    bool deliverAtNextPoll = false;

    /// The local name under which the in-process service answers "/health" and "/version".
    static constexpr const char* kLocalHost = "backend";

    std::string ProbeUrl() const;
    std::string VersionUrl() const;
    /// The address the backend's own documents hang off: "local://backend" or the server's URL.
    std::string BackendBase() const;

    static BackendSettings& Current();
};
