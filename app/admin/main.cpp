// bungeo-admin: the operator's client. Talks to a bungeo-server's operator listener with the
// operator's key, and backs up and restores a SQLite database beside a running server.

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "service/admin/AdminRouter.h"
#include "service/admin/Backup.h"
#include "service/api/Protocol.h"
#include "service/client/HttpTransport.h"
#include "service/store/Connection.h"
#include "service/util/SecureRandom.h"

namespace {

using nlohmann::json;

// What the global options give. Call reads the first three for each request; operatorName goes
// into the body of the calls that change, end, export or delete something.
struct Settings {
    std::string server = "http://127.0.0.1:8471";
    std::string keyFile;
    std::string caFile;
    std::string operatorName;
};

// Fills `key` from the first line of --key-file, or from BUNGEO_ADMIN_KEY when no file is named. A
// named file wins: if it cannot be read, the variable is not tried. False, after saying why on
// stderr, when no usable key results.
bool ReadKey(const Settings& settings, std::string& key) {
    if (!settings.keyFile.empty()) {
        std::ifstream in(settings.keyFile, std::ios::binary);
        // An empty file fails here, because getline sets the stream's fail state when it extracts
        // nothing. A file whose first line is blank passes with an empty key and is refused by the
        // check further down.
        if (!in || !std::getline(in, key)) {
            std::cerr << "bungeo-admin: cannot read the operator's key from " << settings.keyFile << "\n";
            return false;
        }
        // getline drops the newline but keeps a carriage return, so a file with Windows line
        // endings would otherwise give a key that ends in one. "abc \r" becomes "abc". Spaces in
        // front or in the middle stay.
        while (!key.empty() && (key.back() == '\r' || key.back() == ' ')) {
            key.pop_back();
        }
    } else if (const char* env = std::getenv("BUNGEO_ADMIN_KEY"); env != nullptr) {
        // Taken as it stands: the trimming above applies to the file alone.
        key = env;
    }
    if (key.empty()) {
        std::cerr << "bungeo-admin: give the operator's key with --key-file or BUNGEO_ADMIN_KEY\n";
        return false;
    }
    return true;
}

/// Sends one call and prints its answer: JSON pretty-printed on stdout, an error on stderr.
int Call(const Settings& settings, const char* method, const char* path, const json& body) {
    // The result is the process's exit code: 0 for an answer of 200, 1 for a refusal by the
    // server, 2 when there is no key, 3 when no answer came. Export relies on it to decide whether
    // to keep its file.
    std::string key;
    if (!ReadKey(settings, key)) {
        return 2;
    }
    service::HttpTransportOptions options;
    options.baseUrl = settings.server;
    options.caFile = settings.caFile;
    // A call may stay unanswered for two minutes before it counts as failed.
    options.readTimeout = std::chrono::seconds(120);
    service::HttpTransport transport(options);
    service::WireResponse response =
        transport.Send({method, path, key, body.is_null() ? std::string() : body.dump()});
    // Status 0 means that no HTTP answer arrived, and the body then holds the transport's reason.
    // It has to be tested before the check for 200, which would otherwise report it as a refusal.
    if (response.status == 0) {
        std::cerr << "bungeo-admin: no answer from " << settings.server << ": " << response.body << "\n";
        return 3;
    }
    if (response.status != 200) {
        service::Error error = service::Protocol::DecodeError(response);
        std::cerr << "bungeo-admin: refused (" << response.status << " " << error.code
                  << "): " << error.message << "\n";
        return 1;
    }
    // With exceptions off, a body that is not JSON gives a discarded value instead of a throw.
    // Such a body, like a plain-text metrics page, is printed unchanged.
    json parsed = json::parse(response.body, nullptr, false);
    if (parsed.is_discarded()) {
        std::cout << response.body;
    } else {
        std::cout << parsed.dump(2) << "\n";
    }
    return 0;
}

// Uses the USER variable; unset or empty, it gives "operator", so the default name is not blank.
std::string DefaultOperator() {
    if (const char* user = std::getenv("USER"); user != nullptr && *user != '\0') {
        return user;
    }
    return "operator";
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"bungeo-admin: the operator's tools for a bungeo-server"};
    // Exactly one subcommand must be given, so at most one of the branches after parsing applies,
    // and the variables below can be shared between subcommands.
    app.require_subcommand(1);
    Settings settings;
    // Set before parsing, since CLI11 leaves a bound variable alone when its option is absent.
    // --operator then replaces it.
    settings.operatorName = DefaultOperator();
    app.add_option("--server", settings.server, "The server's operator listener (its --admin-listen)")
        ->envname("BUNGEO_ADMIN_SERVER");
    app.add_option("--key-file", settings.keyFile,
                   "File whose first line is the operator's key (else BUNGEO_ADMIN_KEY)")
        ->check(CLI::ExistingFile);
    app.add_option("--ca-file", settings.caFile, "Certificate authorities trusted for an https server");
    app.add_option("--operator", settings.operatorName, "Who is asking, for the server's log and the ledger");

    // Several subcommands bind the same variable (playerId is used by seven of them). That works
    // because one subcommand runs per process.
    std::string playerId;
    std::string customId;
    std::string code;
    std::string reason;
    std::string operationId;
    std::string outFile;
    std::string database;
    std::string file;
    int64_t amount = 0;
    int64_t limit = 100;
    bool yes = false;
    bool replace = false;

    auto* find = app.add_subcommand("find", "The player id of a custom identifier");
    find->add_option("custom-id", customId)->required();
    auto* player = app.add_subcommand("player", "A player's account, balances, state, records and days");
    player->add_option("player-id", playerId)->required();
    auto* ledger = app.add_subcommand("ledger", "A player's newest ledger rows");
    ledger->add_option("player-id", playerId)->required();
    ledger->add_option("--limit", limit, "How many rows")->check(CLI::Range(int64_t{1}, int64_t{10000}));
    // Index 0 is grant and 1 is take-back, here and in the dispatch loop after parsing, so the two
    // loops must keep the same order.
    CLI::App* changes[2];
    const char* changeNames[2] = {"grant", "take-back"};
    for (int i = 0; i < 2; ++i) {
        changes[i] =
            app.add_subcommand(changeNames[i], i == 0 ? "Give a player currency, with a reason"
                                                      : "Take currency back from a player, with a reason");
        changes[i]->add_option("player-id", playerId)->required();
        changes[i]->add_option("code", code, "The currency (BG, BD, FG)")->required();
        // Positive for both commands: take-back also sends a positive amount, and the route it is
        // sent to tells the direction.
        changes[i]->add_option("amount", amount)->required()->check(CLI::PositiveNumber);
        changes[i]->add_option("--reason", reason, "Why, for the ledger row")->required();
        changes[i]->add_option(
            "--operation-id", operationId,
            "Names the change: sending it again never applies it twice (one is made up and "
            "printed when none is given)");
    }
    auto* revoke = app.add_subcommand("revoke", "End every session of a player");
    revoke->add_option("player-id", playerId)->required();
    revoke->add_option("--reason", reason)->required();
    auto* exportCommand = app.add_subcommand("export", "Everything stored of a player as one JSON document");
    exportCommand->add_option("player-id", playerId)->required();
    exportCommand->add_option("--reason", reason)->required();
    exportCommand->add_option("--out", outFile, "Write the document here instead of stdout");
    auto* deleteCommand = app.add_subcommand("delete", "Delete everything stored of a player");
    deleteCommand->add_option("player-id", playerId)->required();
    deleteCommand->add_option("--reason", reason)->required();
    deleteCommand->add_flag("--yes", yes, "Really delete (there is no undo but a backup)");
    app.add_subcommand("metrics", "The server's metrics page");
    auto* backup =
        app.add_subcommand("backup", "Copy a SQLite database beside its running server, consistently");
    backup->add_option("--db", database, "The server's database file")->required();
    backup->add_option("file", file, "Where the backup goes (must not exist)")->required();
    auto* restore = app.add_subcommand("restore", "Put a backup in place as a database (its server stopped)");
    restore->add_option("--db", database, "The database file to restore into")->required();
    restore->add_option("file", file, "The backup")->required();
    restore->add_flag("--replace", replace, "Keep an existing database aside as <db>.before-restore");
    auto* check = app.add_subcommand("check-backup", "Check that a file is a whole backup of this service");
    check->add_option("file", file)->required();

    // Returns from main on a parse error or after --help, so everything below sees options that
    // have passed their checks.
    CLI11_PARSE(app, argc, argv);

    // The part shared by the calls that must name who asks and why. Each of them copies it and
    // adds its own fields. `reason` is a required option in those subcommands and stays empty in
    // the others.
    const json who = {{"operator", settings.operatorName}, {"reason", reason}};
    // An App converts to true when its subcommand was given on the command line.
    if (*find) {
        return Call(settings, "POST", service::AdminRouter::kFindPlayer, {{"customId", customId}});
    }
    if (*player) {
        return Call(settings, "POST", service::AdminRouter::kPlayer, {{"playerId", playerId}});
    }
    if (*ledger) {
        return Call(settings, "POST", service::AdminRouter::kLedger,
                    {{"playerId", playerId}, {"limit", limit}});
    }
    for (int i = 0; i < 2; ++i) {
        if (*changes[i]) {
            // The id is made here and printed before the call, so the operator has it even if the
            // answer is lost and can send the same change again under the same name. It goes to
            // stderr, which leaves stdout to the JSON answer.
            if (operationId.empty()) {
                operationId = "admin-" + service::SecureRandom::HexToken(12);
                std::cerr << "bungeo-admin: operation id " << operationId
                          << " (give it again to retry safely)\n";
            }
            json body = who;
            // update() merges these fields into the copy, so the body holds operator, reason,
            // playerId, code, amount and operationId.
            body.update(
                {{"playerId", playerId}, {"code", code}, {"amount", amount}, {"operationId", operationId}});
            return Call(settings, "POST",
                        i == 0 ? service::AdminRouter::kGrant : service::AdminRouter::kTakeBack, body);
        }
    }
    if (*revoke) {
        json body = who;
        body["playerId"] = playerId;
        return Call(settings, "POST", service::AdminRouter::kRevoke, body);
    }
    if (*exportCommand) {
        json body = who;
        body["playerId"] = playerId;
        if (outFile.empty()) {
            return Call(settings, "POST", service::AdminRouter::kExport, body);
        }
        // Opened before the call, so a path that cannot be written ends the command before the
        // server is asked for the player's data.
        std::ofstream out(outFile, std::ios::binary | std::ios::trunc);
        if (!out) {
            std::cerr << "bungeo-admin: cannot write " << outFile << "\n";
            return 2;
        }
        // Call prints its answer to std::cout, so the export reaches the file by swapping cout's
        // buffer for the file's. Its errors go to stderr and still show on the console.
        std::streambuf* console = std::cout.rdbuf(out.rdbuf());
        int status = Call(settings, "POST", service::AdminRouter::kExport, body);
        // The console buffer must go back before `out` is destroyed; cout would otherwise keep a
        // pointer to a dead buffer and use it when it is flushed at exit.
        std::cout.rdbuf(console);
        // Closing writes what is still buffered and marks the stream failed if that does not work,
        // which the next test relies on.
        out.close();
        // Removes the file after a refused call or a failed write, so no empty or partial export
        // is left behind. A call that succeeded but whose file failed gives 2.
        if (status != 0 || !out) {
            std::remove(outFile.c_str());
            return status != 0 ? status : 2;
        }
        std::cerr << "bungeo-admin: player " << playerId << " exported to " << outFile << "\n";
        return 0;
    }
    if (*deleteCommand) {
        // Checked before the key is read or anything is sent, so forgetting --yes changes nothing.
        if (!yes) {
            std::cerr << "bungeo-admin: deleting a player cannot be undone; add --yes to go ahead\n";
            return 2;
        }
        json body = who;
        body["playerId"] = playerId;
        return Call(settings, "POST", service::AdminRouter::kDelete, body);
    }
    // This subcommand takes no options and its pointer was not kept, so it is looked up by name.
    // The nullptr becomes a JSON null, which Call sends as an empty body.
    if (app.got_subcommand("metrics")) {
        return Call(settings, "GET", service::AdminRouter::kMetrics, nullptr);
    }
    // These two work on files directly and do not go through Call, so they need neither a key nor
    // a reachable server.
    if (*backup || *restore) {
        if (service::IsPostgresUrl(database)) {
            std::cerr << "bungeo-admin: a PostgreSQL database is backed up with pg_dump and restored with "
                         "pg_restore (docs/operations.md)\n";
            return 2;
        }
        // Both functions take the source first and the destination second, so the two arguments
        // swap places between backup and restore. The result holds the problem's text, or nothing
        // on success.
        auto failed = *backup ? service::BackupDatabase(database, file)
                              : service::RestoreDatabase(file, database, replace);
        if (failed) {
            std::cerr << "bungeo-admin: " << *failed << "\n";
            return 1;
        }
        std::cout << "bungeo-admin: "
                  << (*backup ? "backed up " + database + " to " + file
                              : "restored " + file + " into " + database)
                  << std::endl;
        return 0;
    }
    if (*check) {
        // The result is a problem's text or nothing, as with backup and restore, so a value here
        // means the check failed.
        if (auto problem = service::CheckBackup(file)) {
            std::cerr << "bungeo-admin: " << *problem << "\n";
            return 1;
        }
        std::cout << "bungeo-admin: " << file << " is a whole backup" << std::endl;
        return 0;
    }
    return 0;
}
