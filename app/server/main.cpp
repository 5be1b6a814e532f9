// bungeo-server: the game backend over HTTP, and its admin commands (reseed title data, audit).

#include <signal.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "app/server/BasicTitleDataCheck.h"
#include "game/data/TitleDataChecker.h"
#include "service/api/Service.h"
#include "service/http/HttpServer.h"

namespace {

/// The title-data check the server applies at start and at reseed: the structural check, then the
/// game's own checker (every key, row, number and description), so the server refuses exactly what
/// the game would fail on.
service::TitleDataValidator MakeTitleDataValidator() {
    return [](const service::TitleDataMap& titleData) {
        std::vector<std::string> problems = BasicTitleDataCheck(titleData);
        std::vector<std::string> game = CheckTitleData(titleData);
        problems.insert(problems.end(), game.begin(), game.end());
        return problems;
    };
}

bool SplitHostPort(const std::string& listen, std::string& host, int& port) {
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
    service::ServiceLimits limits;
    service::AdvertSettings adverts;
    std::string advertDir;
    app.add_option("--listen", listen, "Address to serve on, HOST:PORT (port 0 picks a free one)");
    app.add_option("--db", database, "The SQLite database file")->required();
    app.add_option("--title-data", titleDataDir,
                   "Replace the stored title data with this directory at start");
    app.add_option("--reseed-title-data", reseedDir,
                   "Replace the stored title data with this directory and exit");
    app.add_flag("--audit", audit, "Check every balance against its ledger and exit");
    app.add_option("--version-file", versionFile, "File with the published version served at GET /version");
    app.add_option("--threads", threads, "Worker threads, the most connections served at once")
        ->check(CLI::Range(1, 4096));
    app.add_option("--ticket-days", ticketDays, "Days a session ticket stays valid")
        ->check(CLI::Range(1, 3650));
    app.add_option("--max-body-bytes", limits.maxBodyBytes, "Largest request body accepted");
    app.add_option("--max-keys-per-update", limits.maxKeysPerUpdate, "Most player-data keys in one update");
    app.add_option("--max-keys", limits.maxKeysTotal, "Most player-data keys one player may hold");
    app.add_option("--max-value-bytes", limits.maxValueBytes, "Largest player-data value");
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
    CLI11_PARSE(app, argc, argv);
    if (!advertDir.empty()) {
        adverts.dir = advertDir;
    }
    limits.ticketLifetime = std::chrono::hours(24 * ticketDays);

    // Signals are taken by one thread with sigwait, so shutdown runs as ordinary code. The mask is
    // set before any thread starts so that every thread inherits it.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    service::ServiceOptions options;
    options.databasePath = database;
    options.validator = MakeTitleDataValidator();
    options.limits = limits;
    options.adverts = adverts;
    if (!reseedDir.empty()) {
        options.titleDataDir = reseedDir;
    } else if (!titleDataDir.empty()) {
        options.titleDataDir = titleDataDir;
    }

    auto opened = service::Service::Open(options);
    if (!opened.service) {
        return ReportProblems(options.titleDataDir
                                  ? "title data in " + options.titleDataDir->string() + " refused"
                                  : "cannot start on " + database,
                              opened.problems);
    }
    if (!reseedDir.empty()) {
        std::cout << "bungeo-server: title data in " << database << " replaced from " << reseedDir
                  << std::endl;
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
        return mismatches.empty() ? 0 : 2;
    }

    service::HttpServerOptions httpOptions;
    if (!SplitHostPort(listen, httpOptions.host, httpOptions.port)) {
        std::cerr << "bungeo-server: --listen must be HOST:PORT, not \"" << listen << "\"\n";
        return 1;
    }
    httpOptions.workerThreads = threads;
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

    service::HttpServer server(*opened.service, httpOptions);
    std::string error;
    if (!server.Bind(error)) {
        std::cerr << "bungeo-server: " << error << "\n";
        return 1;
    }
    std::thread signalWaiter([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.Stop();
    });
    std::cout << "bungeo-server listening on http://" << httpOptions.host << ":" << server.Port()
              << std::endl;
    server.Run();
    // Run also returns if the listening socket fails; wake the signal thread so it can be joined (a
    // signal sent after it has finished stays blocked and pending, which is harmless).
    kill(getpid(), SIGTERM);
    signalWaiter.join();
    std::cout << "bungeo-server stopped" << std::endl;
    return 0;
}
