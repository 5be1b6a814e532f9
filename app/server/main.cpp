// bungeo-server: the game backend over HTTP, the operator's interface on a listener of its own, and
// its admin commands (reseed title data, audit).

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <thread>

#include "app/server/BasicTitleDataCheck.h"
#include "app/server/ShippedTitleData.h"
#include "game/data/TitleDataChecker.h"
#include "service/admin/AdminRouter.h"
#include "service/admin/RequestLog.h"
#include "service/admin/ServerMetrics.h"
#include "service/api/Service.h"
#include "service/http/HttpServer.h"
#include "service/store/Connection.h"
#include "service/store/FileLock.h"

namespace {

/// The title-data check the server applies at start and at reseed: the structural check, then the
/// game's own checker (every key, row, number and description), so the server refuses exactly what
/// the game would fail on.
service::TitleDataValidator MakeTitleDataValidator() {
    // Both checks run whatever the first one finds, and their lists are joined with the structural
    // problems in front, so an operator sees everything wrong in one go. An empty list means the
    // data are accepted.
    return [](const service::TitleDataMap& titleData) {
        std::vector<std::string> problems = BasicTitleDataCheck(titleData);
        std::vector<std::string> game = CheckTitleData(titleData);
        problems.insert(problems.end(), game.begin(), game.end());
        return problems;
    };
}

bool SplitHostPort(const std::string& listen, std::string& host, int& port) {
    // The last colon separates the port, so a host with colons of its own stays whole:
    // "[::1]:8470" gives "[::1]" and 8470. A missing host, as in ":8470", is refused.
    auto colon = listen.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        return false;
    }
    host = listen.substr(0, colon);
    try {
        size_t used = 0;
        port = std::stoi(listen.substr(colon + 1), &used);
        return used == listen.size() - colon - 1 && port >= 0 && port <= 65535;
    } catch (const std::exception&) {
        return false;
    }
}

// Reads the whole file into `out` without its trailing line breaks. When the file cannot be
// opened, it returns false and leaves `out` as it was. An empty file succeeds with an empty
// document.
bool ReadVersionDocument(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    out = text.str();
    // The game compares the whole body with its own version, so an editor's final newline must go.
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) {
        out.pop_back();
    }
    return true;
}

/// Lets the server hold as many connections as the system allows it, and keeps the connection cap
/// below that with room for the database and the listening socket.
void FitConnectionsToDescriptors(size_t& maxConnections) {
    // Descriptors kept free of client connections.
    constexpr size_t kReserved = 64;
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return;
    }
    // A process may raise its soft limit as far as the hard one without privileges. The limit is
    // read again afterwards because the raise can fail, and the sum below must use what really
    // applies.
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    if (limit.rlim_cur != RLIM_INFINITY && maxConnections + kReserved > limit.rlim_cur) {
        // With a limit of 1024 and 4096 connections asked for, 4096 + 64 is over the limit and
        // 1024 - 64 = 960 are served. A limit of 128 or less gives half of it, because taking 64
        // away would leave few connections or wrap below zero.
        size_t fitted = limit.rlim_cur > 2 * kReserved ? limit.rlim_cur - kReserved : limit.rlim_cur / 2;
        std::cerr << "bungeo-server: only " << limit.rlim_cur
                  << " file descriptors are allowed; serving at most " << fitted << " connections instead of "
                  << maxConnections << "\n";
        maxConnections = fitted;
    }
}

/// The operator's key from --admin-key (also the settings file or BUNGEO_ADMIN_KEY) or the first
/// line of --admin-key-file; empty when neither is given. False with `error` set when it is unusable.
bool ReadAdminKey(const std::string& given, const std::string& file, std::string& key, std::string& error) {
    key = given;
    if (!file.empty()) {
        // `given` already includes the settings file and the environment, so a key from one of
        // those together with a key file is refused as well, instead of one silently winning.
        if (!key.empty()) {
            error = "give the operator's key either as --admin-key or as --admin-key-file, not both";
            return false;
        }
        std::ifstream in(file, std::ios::binary);
        if (!in || !std::getline(in, key)) {
            error = "cannot read the operator's key from " + file;
            return false;
        }
        // getline leaves a carriage return from a Windows line ending in place, and a trailing
        // space is easy to miss in an editor; either would make the key differ from the
        // operator's.
        while (!key.empty() && (key.back() == '\r' || key.back() == ' ')) {
            key.pop_back();
        }
    }
    // No key is a valid result here. main asks for one when --admin-listen is given. A key file
    // whose first line is blank also ends up here.
    if (key.empty()) {
        return true;
    }
    // The message names what is wrong with the key, never the key.
    if (auto problem = service::AdminRouter::CheckKey(key)) {
        error = *problem;
        return false;
    }
    return true;
}

// Prints one line per problem and returns 1, so that main can report and leave in a single return
// statement.
int ReportProblems(const std::string& what, const std::vector<std::string>& problems) {
    std::cerr << "bungeo-server: " << what << ":\n";
    for (const auto& problem : problems) {
        std::cerr << "  - " << problem << "\n";
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"bungeo game backend"};
    std::string listen = "127.0.0.1:8470";
    std::string database;
    std::string titleDataDir;
    std::string reseedDir;
    std::string versionFile;
    bool audit = false;
    size_t threads = 128;
    int ticketDays = 30;
    int sweepSeconds = 600;
    service::ServiceLimits limits;
    service::HttpServerOptions httpOptions;
    // The timeouts are read as plain millisecond counts so that CLI11 can parse and range-check
    // them. They start from the defaults in HttpServerOptions and are turned back into durations
    // after parsing.
    int64_t headerTimeoutMs = httpOptions.headerTimeout.count();
    int64_t bodyTimeoutMs = httpOptions.bodyTimeout.count();
    int64_t idleTimeoutMs = httpOptions.idleTimeout.count();
    int64_t writeTimeoutMs = httpOptions.writeTimeout.count();
    // Read through a local variable for the option below and written back to `limits` after
    // parsing.
    bool adoptFirstSecret = limits.adoptFirstSecret;
    service::AdvertSettings adverts;
    std::string advertDir;
    std::string adminListen;
    std::string adminKey;
    std::string adminKeyFile;
    std::string logFormat = "text";
    service::ServiceOptions options;
    app.set_config("--config", "", "Read options from this settings file (KEY = VALUE, KEY a long option)");
    app.add_option("--listen", listen, "Address to serve on, HOST:PORT (port 0 picks a free one)");
    std::string webDir;
    app.add_option("--web", webDir,
                   "Also serve the browser build in DIR (build-web/dist) at /, beside the API");
    app.add_option("--db", database,
                   "The SQLite database file, or a postgresql:// URL that any number of servers may share")
        ->required();
    app.add_option("--db-writers", options.postgresWriters,
                   "PostgreSQL only: connections that write at once (SQLite has one writer)")
        ->check(CLI::Range(1, 256));
    app.add_option("--db-readers", options.postgresReaders,
                   "PostgreSQL only: the most connections that read at once")
        ->check(CLI::Range(1, 4096));
    app.add_option("--title-data", titleDataDir,
                   "Replace the stored title data with this directory at start");
    app.add_option("--reseed-title-data", reseedDir,
                   "Replace the stored title data with this directory and exit");
    app.add_flag("--audit", audit, "Check every balance against its ledger and exit");
    app.add_option("--version-file", versionFile, "File with the published version served at GET /version");
    app.add_option("--threads", threads, "Worker threads, the most calls run at once")
        ->check(CLI::Range(1, 4096));
    app.add_option("--ticket-days", ticketDays, "Days a session ticket stays valid")
        ->check(CLI::Range(1, 3650));
    app.add_option("--max-body-bytes", limits.maxBodyBytes, "Largest request body accepted");
    app.add_option("--max-keys-per-update", limits.maxKeysPerUpdate, "Most player-data keys in one update");
    app.add_option("--max-keys", limits.maxKeysTotal, "Most player-data keys one player may hold");
    app.add_option("--max-value-bytes", limits.maxValueBytes, "Largest player-data value");
    app.add_option("--max-sessions", limits.maxSessionsPerPlayer,
                   "Live sessions per player; a login past it ends the oldest")
        ->check(CLI::Range(1, 1000));
    app.add_option("--session-sweep-seconds", sweepSeconds, "How often expired sessions are deleted")
        ->check(CLI::Range(1, 86400));
    app.add_option("--max-connections", httpOptions.maxConnections,
                   "Open connections served at once; past it a connection is answered 503")
        ->check(CLI::Range(1, 1000000));
    app.add_option("--header-timeout-ms", headerTimeoutMs, "Time a request's head may take to arrive")
        ->check(CLI::Range(100, 600000));
    app.add_option("--body-timeout-ms", bodyTimeoutMs, "Time a request's body may take to arrive")
        ->check(CLI::Range(100, 600000));
    app.add_option("--idle-timeout-ms", idleTimeoutMs, "Time a kept-alive connection may wait for a request")
        ->check(CLI::Range(100, 600000));
    app.add_option("--write-timeout-ms", writeTimeoutMs, "Time a client may take to read an answer")
        ->check(CLI::Range(100, 600000));
    // Each address's share and the rate limits (docs/backend.md, "The HTTP server").
    app.add_option("--max-connections-per-address", httpOptions.maxConnectionsPerAddress,
                   "Open connections one address may hold; past it a connection is answered 503")
        ->check(CLI::Range(1, 1000000));
    app.add_option("--max-held-bytes-per-address", httpOptions.maxBufferedBytesPerAddress,
                   "Request and answer bytes held for one address's connections; past it 503")
        ->check(CLI::Range(size_t{64 * 1024}, size_t{1} << 40));
    app.add_option("--max-calls-per-address", httpOptions.maxCallsPerAddress,
                   "Calls of one address running or with an answer unread; past it 503")
        ->check(CLI::Range(1, 100000));
    app.add_option("--max-stored-bytes", limits.maxStoredBytes,
                   "Bytes of player data (keys and values) one player may hold; past it 413")
        ->check(CLI::Range(size_t{1024}, size_t{1} << 40));
    app.add_option("--adopt-first-secret", adoptFirstSecret,
                   "An account from before secrets takes the secret of its next login (true or false)");
    // Describes one rate limit, so that the loop below can make its two options from a single
    // entry. `limits` points at the field that the parsed values go to.
    struct Rate {
        const char* name;
        service::AddressLimits* limits;
        const char* what;
    };
    // Each entry gives two options: "logins-per-address" makes --logins-per-address-burst and
    // --logins-per-address-per-minute. The entries are temporaries, but the options bind to the
    // fields behind the pointers, and httpOptions and limits live as long as main.
    for (const Rate& rate :
         {Rate{"new-accounts-per-address", &httpOptions.newAccountsPerAddress, "Accounts made"},
          Rate{"logins-per-address", &httpOptions.loginsPerAddress, "Logins"},
          Rate{"settlements-per-address", &httpOptions.settlementsPerAddress, "Day settlements"},
          Rate{"advert-loads-per-address", &httpOptions.advertLoadsPerAddress, "Advert loads"},
          Rate{"logins-per-account", &limits.loginsPerAccount, "Logins"},
          Rate{"settlements-per-account", &limits.settlementsPerAccount, "Day settlements"},
          Rate{"advert-loads-per-account", &limits.advertLoadsPerAccount, "Advert loads"}}) {
        app.add_option(
               std::string("--") + rate.name + "-burst", rate.limits->burst,
               std::string(rate.what) + " in a row before the rate limit " + rate.name + " applies (429)")
            ->check(CLI::Range(1.0, 1e9));
        app.add_option(std::string("--") + rate.name + "-per-minute", rate.limits->perMinute,
                       std::string("How fast ") + rate.name + " is earned back")
            ->check(CLI::Range(0.01, 1e9));
    }
    auto* tlsCert = app.add_option("--tls-cert", httpOptions.tlsCertFile,
                                   "Serve https: the certificate chain (PEM, the server's certificate first)")
                        ->check(CLI::ExistingFile);
    app.add_option("--tls-key", httpOptions.tlsKeyFile, "The private key of --tls-cert (PEM)")
        ->check(CLI::ExistingFile)
        ->needs(tlsCert);
    // With the needs() above, this makes certificate and key require each other, so giving one
    // alone is a parse error. It looks the option up by name and so has to follow the line that
    // adds --tls-key.
    tlsCert->needs("--tls-key");
    app.add_option("--login-failures-burst", httpOptions.identityFailures.burst,
                   "Refused logins and tickets an address may have in a row before it is answered 429")
        ->check(CLI::Range(1.0, 1e6));
    app.add_option("--login-failures-per-minute", httpOptions.identityFailures.perMinute,
                   "How fast an address earns refused logins and tickets back")
        ->check(CLI::Range(0.01, 1e6));
    app.add_option(
           "--adverts", advertDir,
           "Directory of house cards to serve as adverts (each NAME.json with its PNG); none: no adverts")
        ->check(CLI::ExistingDirectory);
    app.add_option("--advert-fill", adverts.fillPercent, "Percent of advert requests that get a card")
        ->check(CLI::Range(0, 100));
    app.add_option("--advert-seconds", adverts.rewardedSeconds, "Seconds a rewarded advert must be watched")
        ->check(CLI::Range(0.0, 600.0));
    app.add_option("--advert-skip-seconds", adverts.interstitialSkipSeconds,
                   "Seconds before an interstitial may be skipped")
        ->check(CLI::Range(0.0, 600.0));
    app.add_option("--advert-max-reward", adverts.maxReward, "The most one advert reward may pay")
        ->check(CLI::Range(int64_t{1}, int64_t{2'147'483'647}));
    app.add_option("--admin-listen", adminListen,
                   "Address of the operator's interface and /metrics, HOST:PORT (needs an operator's key)");
    // The environment variable fills adminKey just as the option does, so having it set while
    // --admin-key-file is given is refused by ReadAdminKey.
    app.add_option("--admin-key", adminKey,
                   "The operator's key (24+ printable characters); better from the settings file or "
                   "BUNGEO_ADMIN_KEY than on the command line")
        ->envname("BUNGEO_ADMIN_KEY");
    app.add_option("--admin-key-file", adminKeyFile, "File whose first line is the operator's key")
        ->check(CLI::ExistingFile);
    app.add_option("--log-format", logFormat, "text, or json: one JSON line per answered call on stdout")
        ->check(CLI::IsMember({"text", "json"}));
    CLI11_PARSE(app, argc, argv);
    // The directory stays unset without --adverts, and the report of advert cards further down
    // tests for that.
    if (!advertDir.empty()) {
        adverts.dir = advertDir;
    }
    // From here the parsed numbers go back into the option structs. This has to be finished before
    // options.limits is assigned below and before the servers are built from httpOptions.
    limits.ticketLifetime = std::chrono::hours(24 * ticketDays);
    httpOptions.headerTimeout = std::chrono::milliseconds(headerTimeoutMs);
    httpOptions.bodyTimeout = std::chrono::milliseconds(bodyTimeoutMs);
    httpOptions.idleTimeout = std::chrono::milliseconds(idleTimeoutMs);
    httpOptions.writeTimeout = std::chrono::milliseconds(writeTimeoutMs);
    limits.adoptFirstSecret = adoptFirstSecret;
    // A write past a file-size limit fails like a full disk instead of ending the process.
    signal(SIGXFSZ, SIG_IGN);
    // Writing to a connection the client has closed then returns an error to the caller instead of
    // ending the process.
    signal(SIGPIPE, SIG_IGN);

    // Signals are taken by one thread with sigwait, so shutdown runs as ordinary code. The mask is
    // set before any thread starts so that every thread inherits it.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // A blocked signal stays pending and is not lost: a SIGTERM that arrives while the database is
    // being opened is taken as soon as the signal thread calls sigwait.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // A PostgreSQL URL may hold a password: messages and logs show it masked.
    const bool postgres = service::IsPostgresUrl(database);
    // Use this form in any message that can concern a PostgreSQL database. The messages about the
    // file lock print `database` itself, which is a file path there.
    const std::string shown = service::MaskLocation(database);
    // Exactly one of the two is set, which tells the service what kind of store to open.
    if (postgres) {
        options.databaseUrl = database;
    } else {
        options.databasePath = database;
    }
    options.validator = MakeTitleDataValidator();
    options.limits = limits;
    options.sessionSweepInterval = std::chrono::seconds(sweepSeconds);
    options.adverts = adverts;
    // A reseed takes precedence when both directories are given. Either way the replacement itself
    // happens inside Service::Open; main only picks the directory.
    if (!reseedDir.empty()) {
        options.titleDataDir = reseedDir;
    } else if (!titleDataDir.empty()) {
        options.titleDataDir = titleDataDir;
    }
    // False for the two admin commands, which open the database, do their work and exit. They take
    // no lock, get no built-in title data and bind no listener.
    bool serving = reseedDir.empty() && !audit;

    // One server per database file: a second one would serve title data the first does not know of
    // and race it for the same players. The lock is on the file itself, so another path to it (a
    // symlink, a hard link, "./" in front) meets it too. Admin commands may run beside a server. Servers on
    // one PostgreSQL database are meant to share it: every change there is a serializable transaction.
    std::unique_ptr<service::FileLock> lock;
    if (serving && !postgres) {
        std::string lockError;
        bool held = false;
        // `lock` is declared outside this block so that it is held until main returns. `held`
        // tells a file that another server has locked from one that could not be locked for some
        // other reason, and each case has its own message.
        lock = service::FileLock::TryAcquire(database, lockError, &held);
        if (!lock && held) {
            std::cerr << "bungeo-server: another bungeo-server is serving " << database << " (" << lockError
                      << "); stop it first or use another --db\n";
            return 1;
        }
        if (!lock) {
            std::cerr << "bungeo-server: cannot start on " << database << ": " << lockError << "\n";
            return 1;
        }
    }
    if (serving) {
        service::TitleDataSet shipped;
        // The built-in data go through the same kind of parse as a directory would, against the
        // configured maximum balance, so a --max-balance style limit that the data break is
        // reported here and not at a player's first call.
        auto problems = service::TitleDataSet::Parse(kShippedTitleDataJson, kShippedCurrenciesJson,
                                                     "built-in title data", limits.maxBalance, shipped);
        if (!problems.empty()) {
            return ReportProblems("the built-in title data are unusable", problems);
        }
        // Handed over for a database that is still empty. The admin commands do not get it, so
        // they do not seed one.
        options.firstStartTitleData = std::move(shipped);
    }

    // Opens the store and applies the title data chosen above. A missing service means refusal,
    // with the reasons in `problems`.
    auto opened = service::Service::Open(options);
    if (!opened.service) {
        return ReportProblems(options.titleDataDir
                                  ? "title data in " + options.titleDataDir->string() + " refused"
                                  : "cannot start on " + shown,
                              opened.problems);
    }
    // firstStartTitleData can be read here because seeding is possible only if it was set above.
    if (opened.seeded) {
        std::cout << "bungeo-server: " << shown << " is new; seeded it with the shipped title data ("
                  << options.firstStartTitleData->values.size() << " keys)" << std::endl;
    }
    // The replacement was done while the service was opened, so all that is left is to report it
    // and leave.
    if (!reseedDir.empty()) {
        std::cout << "bungeo-server: title data in " << shown << " replaced from " << reseedDir << std::endl;
        return 0;
    }
    if (audit) {
        auto mismatches = opened.service->Audit();
        for (const auto& m : mismatches) {
            std::cout << "player " << m.playerId << " " << m.code << ": balance " << m.balance
                      << ", ledger sum " << m.ledgerSum << "\n";
        }
        std::cout << "bungeo-server: " << mismatches.size() << " balance(s) differ from their ledger"
                  << std::endl;
        // 2 stands for balances that do not match, apart from the 1 used for failures, so a script
        // can tell a finding from an audit that did not run.
        return mismatches.empty() ? 0 : 2;
    }

    // Looked at after the admin commands have returned, so they do not depend on a valid --listen.
    if (!SplitHostPort(listen, httpOptions.host, httpOptions.port)) {
        std::cerr << "bungeo-server: --listen must be HOST:PORT, not \"" << listen << "\"\n";
        return 1;
    }
    httpOptions.workerThreads = threads;
    // Comes before adminOptions is copied below, so both listeners get the lowered cap. The cap
    // applies to each of them separately.
    FitConnectionsToDescriptors(httpOptions.maxConnections);
    // The version compiled in is the default; --version-file replaces it.
    httpOptions.versionDocument = BUNGEO_VERSION;
    if (!versionFile.empty() && !ReadVersionDocument(versionFile, httpOptions.versionDocument)) {
        std::cerr << "bungeo-server: cannot read the version file " << versionFile << "\n";
        return 1;
    }

    if (adverts.dir) {
        // Cards left out are named one by one in the log already; the count says it at a glance.
        std::cout << "bungeo-server: " << opened.service->AdvertCardCount() << " advert card(s) from "
                  << adverts.dir->string();
        if (!opened.service->AdvertProblems().empty()) {
            std::cout << ", " << opened.service->AdvertProblems().size() << " left out";
        }
        std::cout << std::endl;
    }

    std::string key;
    std::string keyError;
    if (!ReadAdminKey(adminKey, adminKeyFile, key, keyError)) {
        std::cerr << "bungeo-server: " << keyError << "\n";
        return 1;
    }
    // The operator's listener starts as a copy, so it shares the TLS files, timeouts and limits.
    // The copy is taken before the static files, the observer and the listener name are set: the
    // browser build is thus not served there, and the other two are set again below.
    service::HttpServerOptions adminOptions = httpOptions;
    if (!adminListen.empty()) {
        // Without a key the operator's interface is not opened at all; the start ends before a
        // socket is bound.
        if (key.empty()) {
            std::cerr << "bungeo-server: --admin-listen needs the operator's key (--admin-key-file, "
                         "--admin-key or BUNGEO_ADMIN_KEY)\n";
            return 1;
        }
        if (!SplitHostPort(adminListen, adminOptions.host, adminOptions.port)) {
            std::cerr << "bungeo-server: --admin-listen must be HOST:PORT, not \"" << adminListen << "\"\n";
            return 1;
        }
    }

    // Metrics count both listeners; the request log, when asked for, writes a line per call.
    service::ServerMetrics metrics;
    // Constructed in both log formats but added to the observers for json alone, so the text
    // format writes no line per call.
    service::RequestLog requestLog(stdout);
    service::CallObservers observers;
    observers.Add(metrics);
    if (logFormat == "json") {
        observers.Add(requestLog);
    }
    // The options keep a pointer. `observers`, with the metrics and the log behind it, is declared
    // before the servers, so it is destroyed after them and the pointer stays valid while calls
    // are answered.
    httpOptions.observer = &observers;
    httpOptions.listenerName = "player";
    std::string error;
    if (!webDir.empty()) {
        // An empty result means the directory could not be used, and `error` says why.
        httpOptions.staticFiles = service::StaticFiles::Load(webDir, error);
        if (!httpOptions.staticFiles) {
            std::cerr << "bungeo-server: " << error << "\n";
            return 1;
        }
        std::cout << "bungeo-server: serving " << httpOptions.staticFiles->fileCount() << " file(s) of "
                  << webDir << " at /" << std::endl;
    }
    // All of httpOptions has to be set by this point.
    service::HttpServer server(*opened.service, httpOptions);
    // Binding is separate from Run, so an address in use is reported while no thread has been
    // started yet, and the real port is known for the message below.
    if (!server.Bind(error)) {
        std::cerr << "bungeo-server: " << error << "\n";
        return 1;
    }
    // The value is fetched through the callback when the metrics are rendered, not stored. The
    // same metric name is added again for the operator's listener, and the last label keeps the
    // two apart.
    metrics.AddGauge("bungeo_open_connections", "Connections open now.", "player",
                     [&server] { return static_cast<double>(server.OpenConnections()); });
    metrics.AddGauge("bungeo_held_request_bytes", "Request bytes held across connections now.", "player",
                     [&server] { return static_cast<double>(server.HeldBytes()); });

    // Declared before adminServer so that it outlives it: the server keeps a pointer to the router
    // as its handler, and locals are destroyed in reverse order.
    std::unique_ptr<service::AdminRouter> adminRouter;
    std::unique_ptr<service::HttpServer> adminServer;
    if (!adminListen.empty()) {
        // The router gets a callback for the metrics page, so a request sees the values of that
        // moment, from both listeners.
        adminRouter = std::make_unique<service::AdminRouter>(*opened.service, key,
                                                             [&metrics] { return metrics.Render(); });
        adminOptions.handler = adminRouter.get();
        // Needed again because adminOptions was copied before the observer was set.
        adminOptions.observer = &observers;
        adminOptions.listenerName = "admin";
        // A fixed, small number in place of --threads, which sizes the player's listener.
        adminOptions.workerThreads = 16;
        adminOptions.versionDocument = httpOptions.versionDocument;
        adminServer = std::make_unique<service::HttpServer>(*opened.service, adminOptions);
        // Returning here is still simple, as no thread is running; later, leaving main with a
        // thread not joined would terminate the process.
        if (!adminServer->Bind(error)) {
            std::cerr << "bungeo-server: the operator's interface: " << error << "\n";
            return 1;
        }
        service::HttpServer* admin = adminServer.get();
        metrics.AddGauge("bungeo_open_connections", "Connections open now.", "admin",
                         [admin] { return static_cast<double>(admin->OpenConnections()); });
        metrics.AddGauge("bungeo_held_request_bytes", "Request bytes held across connections now.", "admin",
                         [admin] { return static_cast<double>(admin->HeldBytes()); });
    }
    key.clear();
    adminKey.clear();

    // Waits for one SIGINT or SIGTERM and stops both listeners, which makes their Run calls
    // return. It is an ordinary thread and not a signal handler, so it may take locks and call
    // normal code.
    std::thread signalWaiter([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.Stop();
        if (adminServer) {
            adminServer->Stop();
        }
    });
    std::string adminFailure;
    std::thread adminThread;
    if (adminServer) {
        adminThread = std::thread([&] {
            // Run blocks until the listener stops and returns an empty string for an orderly stop.
            // On a failure the player's listener is stopped as well, so the process ends instead
            // of carrying on without its operator's interface.
            adminFailure = adminServer->Run();
            if (!adminFailure.empty()) {
                server.Stop();
            }
        });
    }
    std::cout << "bungeo-server: database " << shown << std::endl;
    // Port() and not the requested number, because --listen with port 0 lets the system choose.
    std::cout << "bungeo-server listening on " << (server.Tls() ? "https://" : "http://") << httpOptions.host
              << ":" << server.Port() << std::endl;
    if (adminServer) {
        std::cout << "bungeo-server: operator's interface on "
                  << (adminServer->Tls() ? "https://" : "http://") << adminOptions.host << ":"
                  << adminServer->Port() << std::endl;
    }
    // The main thread serves here until a signal, a failure of this listener or a failure of the
    // operator's one stops it.
    std::string failure = server.Run();
    if (adminServer) {
        // After a signal the operator's listener has been told to stop already, but when Run ended
        // through a failure this is what ends it. Without it the join would wait for good.
        adminServer->Stop();
        adminThread.join();
        // adminFailure is written by the other thread and may be read here because join has
        // finished. A failure of the player's listener takes precedence in the message.
        if (failure.empty() && !adminFailure.empty()) {
            failure = "the operator's interface: " + adminFailure;
        }
    }
    // Run also returns if the listening socket or the loop fails; wake the signal thread so it can
    // be joined (a signal sent after it has finished stays blocked and pending, which is harmless).
    kill(getpid(), SIGTERM);
    // The thread uses both servers by reference, so it must have ended before they are destroyed.
    signalWaiter.join();
    // A stop by signal exits with 0 and a failed listener with 1, which lets a service manager
    // tell them apart.
    if (!failure.empty()) {
        std::cerr << "bungeo-server: " << failure << "; stopped" << std::endl;
        return 1;
    }
    std::cout << "bungeo-server stopped" << std::endl;
    return 0;
}
