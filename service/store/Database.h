#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "service/store/Connection.h"

struct sqlite3;

namespace service {

/// SQLite's message for the last failure on `db`, with the operating system's reason when the
/// failure was the disk's ("No space left on device", "File too large").
std::string SqliteErrorText(sqlite3* db);

/// Whether a failure with SQLite result `code` means the connection can no longer be trusted (an
/// I/O error, a corrupt or foreign file) rather than that one statement was refused.
bool LeavesConnectionBroken(int code);

class SqliteStatement;

/// One SQLite connection in WAL mode with full synchronous commits: a transaction whose COMMIT has
/// returned is in the write-ahead log on disk. Statements are prepared once and cached by their
/// text. A connection must be used by one thread at a time.
class Database : public Connection {
public:
    /// Opens (creating it for ReadWrite) the file at `path`. Throws StoreError.
    Database(const std::filesystem::path& path, Access access);
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database() override;

    void Execute(const char* sql) override;
    Statement Prepare(const char* sql) override;
    void BeginWrite() override { Execute("BEGIN IMMEDIATE"); }
    int64_t Changes() const override;
    bool InTransaction() const override { return !InAutocommit(); }
    /// False once a statement met an I/O error or a corrupt file: a pool opens a new connection
    /// instead of lending this one again.
    bool Healthy() const override { return !broken_; }
    Dialect Kind() const override { return Dialect::Sqlite; }
    std::string Describe() const override { return path_.string(); }

    /// The write-ahead log's file.
    std::filesystem::path LogPath() const { return path_.string() + "-wal"; }
    /// Leaves flushing the log after a commit to the caller (WalSync), and checkpoints to
    /// `onCommit`, which is told after every commit how many pages the log holds. A COMMIT then
    /// returns once its pages are written to the log, before they are on the disk; the checkpoints
    /// still flush the log before they copy it, so the file stays whole whatever ends the process.
    void DeferLogFlush(std::function<void(int logPages)> onCommit);
    /// Copies what it can of the log into the database without waiting for anyone (a passive
    /// checkpoint) and flushes both; answers the pages of the log and how many of them are copied.
    /// Throws StoreError; another checkpoint under way is not an error (nothing is copied).
    std::pair<int, int> Checkpoint();

    /// True when no transaction is open, including after SQLite rolled one back on its own.
    bool InAutocommit() const;
    const std::filesystem::path& Path() const { return path_; }

private:
    /// The first column of the first row `sql` answers, as text (empty when it answers none).
    std::string QueryText(const char* sql);

    sqlite3* db_ = nullptr;
    bool broken_ = false;
    std::filesystem::path path_;
    std::unordered_map<const char*, std::unique_ptr<SqliteStatement>> statements_;
    std::function<void(int)> onCommit_;
};

}  // namespace service
