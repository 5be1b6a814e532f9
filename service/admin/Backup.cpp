/*
 * Copies a SQLite database to a backup and back through SQLite's own backup interface, and checks
 * the copy before it gets its final name. BackupDatabase and RestoreDatabase both end in CopyInto,
 * which writes a temporary file, checks it, syncs it and renames it into place. CheckOpen is the
 * shared test, used on fresh copies and by CheckBackup on existing files. Functions that can fail
 * return a message, or nothing on success.
 */
#include "service/admin/Backup.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sqlite3.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <system_error>

#include "service/store/FileLock.h"
#include "service/store/Migrations.h"

namespace service {

namespace fs = std::filesystem;

namespace {

struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Handle = std::unique_ptr<sqlite3, Closer>;

std::optional<std::string> Open(const fs::path& path, int flags, Handle& out) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    // Taken over before the result is looked at: SQLite usually hands back a handle even when
    // opening fails, both to hold the error text and to be closed. It is null only when memory ran
    // out.
    out.reset(raw);
    if (rc != SQLITE_OK) {
        return fmt::format("cannot open {}: {}", path.string(),
                           raw != nullptr ? sqlite3_errmsg(raw) : "no memory");
    }
    // Waits up to 10 seconds for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(raw, 10000);
    return std::nullopt;
}

/// Copies all of `from` into `to` in one step: one read transaction on `from`, so one snapshot.
std::optional<std::string> Copy(sqlite3* from, sqlite3* to) {
    // SQLite records a failure to start on the destination, which is why the message is read from
    // `to`.
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (backup == nullptr) {
        return fmt::format("cannot start the copy: {}", sqlite3_errmsg(to));
    }
    // -1 copies all remaining pages in this one call. Full success is SQLITE_DONE; anything else,
    // SQLITE_OK included, counts as a failure here.
    int rc = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        return fmt::format("the copy failed: {}", sqlite3_errstr(rc));
    }
    return std::nullopt;
}

// Gives the first column of the first row as text, with SQL null as an empty string. Without a row
// `out` is left as it was and the call still succeeds.
std::optional<std::string> QueryText(sqlite3* db, const char* sql, std::string& out) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        return std::string(sqlite3_errmsg(db));
    }
    int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(statement, 0);
        // Copied now, since finalizing the statement frees the text.
        out = text != nullptr ? reinterpret_cast<const char*>(text) : "";
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        return std::string(sqlite3_errstr(rc));
    }
    return std::nullopt;
}

// Goes from general to specific: a sound SQLite file, then a schema version this program knows,
// then the players table.
std::optional<std::string> CheckOpen(sqlite3* db, const std::string& name) {
    std::string result;
    if (auto failed = QueryText(db, "PRAGMA integrity_check", result)) {
        return fmt::format("{} is not a readable SQLite database: {}", name, *failed);
    }
    // A sound database answers with the single row "ok"; otherwise the first row describes a
    // problem and goes into the message.
    if (result != "ok") {
        return fmt::format("{} is damaged: {}", name, result);
    }
    std::string version;
    if (auto failed = QueryText(db, "PRAGMA user_version", version)) {
        return fmt::format("{}: {}", name, *failed);
    }
    const int stored = std::atoi(version.c_str());
    // SQLite starts user_version at 0, so a database whose version was never set is refused here.
    // An older schema passes; only a newer one is turned away below.
    if (stored <= 0) {
        return fmt::format("{} holds no bungeo-server database", name);
    }
    if (stored > Migrations::LatestVersion()) {
        return fmt::format("{} is of schema {}, newer than this program's {}", name, stored,
                           Migrations::LatestVersion());
    }
    std::string players;
    // The count itself is not used: the query fails if the table is missing, while an empty table
    // passes.
    if (auto failed = QueryText(db, "SELECT COUNT(*) FROM players", players)) {
        return fmt::format("{} has no players table: {}", name, *failed);
    }
    return std::nullopt;
}

/// Makes a rename in `folder` durable.
void SyncFolder(const fs::path& folder) {
    // A bare file name has an empty parent path, which means the current folder.
    int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

/// Writes a copy of `from` to `temporary`, checks it and renames it to `out` (after `beforePublish`).
std::optional<std::string> CopyInto(sqlite3* from, const fs::path& temporary, const fs::path& out,
                                    const std::function<std::optional<std::string>()>& beforePublish = {}) {
    std::error_code ignored;
    // Clears what an interrupted run may have left, so the copy starts from a new file.
    fs::remove(temporary, ignored);
    Handle to;
    if (auto failed = Open(temporary, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, to)) {
        return failed;
    }
    sqlite3_exec(to.get(), "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    std::optional<std::string> failed = Copy(from, to.get());
    if (!failed) {
        // A copy is one file: no journal beside it, so it can be moved and copied as it is.
        std::string mode;
        failed = QueryText(to.get(), "PRAGMA journal_mode=DELETE", mode);
    }
    if (!failed) {
        // Checks the copy, not the source, so damage made while copying is caught too.
        failed = CheckOpen(to.get(), temporary.string());
    }
    // Closes the database before the file is synced and renamed, so SQLite no longer has it open
    // when it moves.
    to.reset();
    if (!failed) {
        int fd = open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
        // The contents must be on disk before the rename; otherwise a power cut could leave the
        // final name on an incomplete file.
        if (fd < 0 || fsync(fd) != 0) {
            failed = fmt::format("cannot sync {}", temporary.string());
        }
        if (fd >= 0) {
            close(fd);
        }
    }
    // Runs only after the copy has been checked and synced, so a failed copy never disturbs what
    // is already at the destination.
    if (!failed && beforePublish) {
        failed = beforePublish();
    }
    if (!failed) {
        std::error_code error;
        fs::rename(temporary, out, error);
        if (error) {
            failed = fmt::format("cannot move the copy to {}: {}", out.string(), error.message());
        }
    }
    if (failed) {
        // Whatever step failed, the unfinished copy is not left behind.
        fs::remove(temporary, ignored);
        return failed;
    }
    SyncFolder(out.parent_path());
    return std::nullopt;
}

}  // namespace

std::optional<std::string> BackupDatabase(const fs::path& database, const fs::path& out) {
    std::error_code error;
    if (fs::exists(out, error)) {
        return fmt::format("{} exists already; a backup never overwrites a file", out.string());
    }
    // Asked first for a clear message; the read-only open below would not create a missing file
    // either.
    if (!fs::exists(database, error)) {
        return fmt::format("there is no database at {}", database.string());
    }
    Handle from;
    if (auto failed = Open(database, SQLITE_OPEN_READONLY, from)) {
        return failed;
    }
    // The temporary file lies beside `out`, so the rename stays within one folder. A backup to
    // day.db is written as day.db.partial first.
    return CopyInto(from.get(), fs::path(out.string() + ".partial"), out);
}

std::optional<std::string> CheckBackup(const fs::path& file) {
    std::error_code error;
    if (!fs::is_regular_file(file, error)) {
        return fmt::format("there is no backup at {}", file.string());
    }
    Handle db;
    if (auto failed = Open(file, SQLITE_OPEN_READONLY, db)) {
        return failed;
    }
    return CheckOpen(db.get(), file.string());
}

std::optional<std::string> RestoreDatabase(const fs::path& backup, const fs::path& database, bool replace) {
    // The backup is proved usable before the database is locked or moved.
    if (auto problem = CheckBackup(backup)) {
        return problem;
    }
    std::error_code error;
    const bool existing = fs::exists(database, error);
    // The lock a server holds on the file itself while it serves it (a new file has none to hold).
    std::unique_ptr<FileLock> lock;
    if (existing) {
        std::string lockError;
        // Kept until this function returns, so it covers the copy and the move. It is tried before
        // `replace` is looked at, so a running server is reported first.
        lock = FileLock::TryAcquire(database, lockError);
        if (!lock) {
            return fmt::format("a bungeo-server is serving {} ({}); stop it first", database.string(),
                               lockError);
        }
    }
    if (existing && !replace) {
        return fmt::format("{} exists; restore into a new file, or pass --replace to keep it aside",
                           database.string());
    }
    Handle from;
    if (auto failed = Open(backup, SQLITE_OPEN_READONLY, from)) {
        return failed;
    }
    const fs::path temporary = database.string() + ".restoring";
    // Passed to CopyInto to run just before the rename; with no old database there is nothing to
    // do.
    auto moveAside = [&]() -> std::optional<std::string> {
        if (!existing) {
            return std::nullopt;
        }
        // The old database and its journals go aside together: a journal left behind would be
        // played into the restored file.
        std::error_code moved;
        // The suffix goes last so that the files still belong together under the new name: game.db
        // becomes game.db.before-restore and game.db-wal becomes game.db.before-restore-wal, where
        // SQLite looks for it.
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
            fs::path file = database.string() + suffix;
            if (fs::exists(file, moved)) {
                fs::rename(file, database.string() + ".before-restore" + suffix, moved);
                if (moved) {
                    return fmt::format("cannot move {} aside: {}", file.string(), moved.message());
                }
            }
        }
        return std::nullopt;
    };
    return CopyInto(from.get(), temporary, database, moveAside);
}

}  // namespace service
