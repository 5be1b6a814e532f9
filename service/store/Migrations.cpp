/*
 * Brings a SQLite database up to the current schema by running the steps it has not had yet. The
 * stored user_version is both the number of steps applied and the index of the next one to run.
 * Apply reads it, runs the rest and stores the new number inside one write transaction, so a
 * failure leaves the schema and the version as they were.
 */
#include "service/store/Migrations.h"

#include <sqlite3.h>

#include <array>
#include <string>

#include "service/store/StoreError.h"

namespace service {

namespace {

// Append new steps at the end; never edit a step that has shipped.
constexpr std::array kSteps = {
    R"sql(
CREATE TABLE players (
    id INTEGER PRIMARY KEY,
    custom_id TEXT NOT NULL UNIQUE,
    created_at INTEGER NOT NULL
);
CREATE TABLE sessions (
    ticket_hash BLOB PRIMARY KEY,
    player_id INTEGER NOT NULL REFERENCES players(id),
    created_at INTEGER NOT NULL,
    expires_at INTEGER NOT NULL
) WITHOUT ROWID;
CREATE INDEX sessions_by_expiry ON sessions(expires_at);
CREATE TABLE player_data (
    player_id INTEGER NOT NULL REFERENCES players(id),
    key TEXT NOT NULL,
    value TEXT NOT NULL,
    updated_at INTEGER NOT NULL,
    PRIMARY KEY (player_id, key)
) WITHOUT ROWID;
CREATE TABLE title_data (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL
) WITHOUT ROWID;
CREATE TABLE currencies (
    code TEXT PRIMARY KEY,
    initial INTEGER NOT NULL CHECK (initial >= 0),
    recharge_seconds INTEGER,
    recharge_max INTEGER
) WITHOUT ROWID;
CREATE TABLE balances (
    player_id INTEGER NOT NULL REFERENCES players(id),
    code TEXT NOT NULL,
    balance INTEGER NOT NULL CHECK (balance >= 0),
    recharge_from INTEGER NOT NULL,
    PRIMARY KEY (player_id, code)
) WITHOUT ROWID;
CREATE TABLE ledger (
    id INTEGER PRIMARY KEY,
    player_id INTEGER NOT NULL REFERENCES players(id),
    code TEXT NOT NULL,
    change INTEGER NOT NULL,
    balance_after INTEGER NOT NULL CHECK (balance_after >= 0),
    reason TEXT NOT NULL,
    at INTEGER NOT NULL
);
CREATE INDEX ledger_by_player ON ledger(player_id, code, id);
)sql",
    R"sql(
CREATE TABLE applied_operations (player_id INTEGER NOT NULL, operation_id TEXT NOT NULL, kind TEXT NOT NULL, answer TEXT NOT NULL, applied_ms INTEGER NOT NULL, PRIMARY KEY (player_id, operation_id));
)sql",
    R"sql(
CREATE TABLE advert_views (
    view_id TEXT PRIMARY KEY,
    player_id INTEGER NOT NULL REFERENCES players(id),
    card_id TEXT NOT NULL,
    format TEXT NOT NULL,
    unit TEXT NOT NULL,
    loaded_ms INTEGER NOT NULL,
    outcome TEXT,
    reported_ms INTEGER,
    claimed INTEGER NOT NULL
);
CREATE INDEX advert_views_by_player ON advert_views(player_id, loaded_ms);
)sql",
    // A player's sessions, newest first, for ending the oldest past the per-player bound.
    R"sql(
CREATE INDEX sessions_by_player ON sessions(player_id, created_at);
)sql",
};

// SQLite keeps user_version in the database file and reports 0 for a new one, so an empty database
// starts with the first step.
int ReadVersion(Database& db) {
    auto query = db.Prepare("PRAGMA user_version");
    query.Step();
    return static_cast<int>(query.ColumnInt(0));
}

}  // namespace

// The version follows from the length of the list, so appending a step raises it by one with no
// other change.
int Migrations::LatestVersion() {
    return static_cast<int>(kSteps.size());
}

void Migrations::Apply(Database& db) {
    // The version is read inside the write transaction so that two processes opening a new file at
    // once do not both run the same step.
    db.Execute("BEGIN IMMEDIATE");
    try {
        int version = ReadVersion(db);
        // Checked before any step runs. The throw lands in the handler below, which ends the
        // transaction with nothing written.
        if (version > LatestVersion()) {
            throw StoreError(db.Path().string() + " has schema version " + std::to_string(version) +
                                 ", newer than this build knows (" + std::to_string(LatestVersion()) + ")",
                             SQLITE_MISMATCH);
        }
        // With four steps and a stored version of 1, this runs indexes 1, 2 and 3, and 4 is stored
        // afterwards. At version 4 the loop does nothing and the version is not written again.
        for (int step = version; step < LatestVersion(); ++step) {
            // One step may hold several statements; Execute hands the whole string to
            // sqlite3_exec, which runs them in turn and stops at the first failure.
            db.Execute(kSteps[static_cast<size_t>(step)]);
        }
        if (version != LatestVersion()) {
            // PRAGMA takes no bound parameters; the number is ours, not input.
            db.Execute(("PRAGMA user_version=" + std::to_string(LatestVersion())).c_str());
        }
        db.Execute("COMMIT");
    } catch (...) {
        // SQLite may already have rolled back by itself, for instance on a full disk. A ROLLBACK
        // would then fail, and its exception would replace the one that tells what went wrong.
        if (!db.InAutocommit()) {
            db.Execute("ROLLBACK");
        }
        throw;
    }
}

}  // namespace service
