#pragma once

#include <filesystem>
#include <string>
#include <unordered_map>

#include "service/store/Statement.h"

struct sqlite3;
struct sqlite3_stmt;

namespace service {

/// SQLite's message for the last failure on `db`, with the operating system's reason when the
/// failure was the disk's ("No space left on device", "File too large").
std::string SqliteErrorText(sqlite3* db);

/// One SQLite connection in WAL mode with full synchronous commits: a transaction whose COMMIT has
/// returned is in the write-ahead log on disk. Statements are prepared once and cached by their
/// text. A connection must be used by one thread at a time.
class Database {
public:
    enum class Access { ReadWrite, ReadOnly };

    /// Opens (creating it for ReadWrite) the file at `path`. Throws StoreError.
    Database(const std::filesystem::path& path, Access access);
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    /// Runs SQL without parameters (schema, pragmas, transaction control).
    void Execute(const char* sql);
    /// The cached statement for `sql`, ready for binding. `sql` must be a constant of the program.
    Statement Prepare(const char* sql);

    int64_t LastInsertId() const;
    /// Rows changed by the last statement.
    int64_t Changes() const;
    /// True when no transaction is open, including after SQLite rolled one back on its own.
    bool InAutocommit() const;
    const std::filesystem::path& Path() const { return path_; }

private:
    sqlite3* db_ = nullptr;
    std::filesystem::path path_;
    std::unordered_map<const char*, sqlite3_stmt*> statements_;
};

}  // namespace service
