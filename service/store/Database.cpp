#include "service/store/Database.h"

#include <sqlite3.h>

#include <cstring>

#include "service/store/StoreError.h"

namespace service {

std::string SqliteErrorText(sqlite3* db) {
    std::string text = sqlite3_errmsg(db);
    int code = sqlite3_errcode(db) & 0xff;
    int system = sqlite3_system_errno(db);
    if ((code == SQLITE_IOERR || code == SQLITE_FULL || code == SQLITE_CANTOPEN) && system != 0) {
        text += std::string(": ") + std::strerror(system);
    }
    return text;
}

Database::Database(const std::filesystem::path& path, Access access) : path_(path) {
    int flags = SQLITE_OPEN_NOMUTEX;
    flags |=
        access == Access::ReadWrite ? (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) : SQLITE_OPEN_READONLY;
    int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw StoreError("cannot open database " + path.string() + ": " + message, rc);
    }
    sqlite3_extended_result_codes(db_, 1);
    // Another process (an admin reseed) may hold the write lock for a moment.
    sqlite3_busy_timeout(db_, 5000);
    try {
        if (access == Access::ReadWrite) {
            Execute("PRAGMA journal_mode=WAL");
        }
        Execute("PRAGMA synchronous=FULL");
        Execute("PRAGMA foreign_keys=ON");
    } catch (...) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw;
    }
}

Database::~Database() {
    for (auto& [sql, statement] : statements_) {
        sqlite3_finalize(statement);
    }
    sqlite3_close_v2(db_);
}

void Database::Execute(const char* sql) {
    char* error = nullptr;
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        std::string message = error != nullptr ? SqliteErrorText(db_) : sqlite3_errstr(rc);
        sqlite3_free(error);
        throw StoreError(std::string("sqlite failed: ") + message + " (" + sql + ")", rc);
    }
}

Statement Database::Prepare(const char* sql) {
    auto found = statements_.find(sql);
    if (found != statements_.end()) {
        return Statement(found->second);
    }
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (rc != SQLITE_OK) {
        throw StoreError(std::string("sqlite prepare failed: ") + SqliteErrorText(db_) + " (" + sql + ")",
                         rc);
    }
    statements_.emplace(sql, statement);
    return Statement(statement);
}

int64_t Database::LastInsertId() const {
    return sqlite3_last_insert_rowid(db_);
}

int64_t Database::Changes() const {
    return sqlite3_changes64(db_);
}

bool Database::InAutocommit() const {
    return sqlite3_get_autocommit(db_) != 0;
}

}  // namespace service
