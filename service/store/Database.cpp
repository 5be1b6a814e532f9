/*
 * Runs the service's SQL on a SQLite file through one sqlite3 handle. Opening it sets the journal
 * mode, the flushing and the foreign keys. After that Execute sends plain SQL, while Prepare
 * compiles a query once and hands out the cached SqliteStatement, which is bound, stepped row by
 * row and reset for its next run. Failures become StoreError with SQLite's code; a disk or file
 * failure met by a statement, Execute, Prepare or Checkpoint also sets the broken flag that
 * Healthy reads. DeferLogFlush and Checkpoint let a caller decide when the log is copied into the
 * file.
 */
#include "service/store/Database.h"

#include <sqlite3.h>

#include <cstring>

#include "service/store/StoreError.h"

namespace service {

/// A statement of one SQLite connection, finalized with it.
class SqliteStatement : public PreparedStatement {
public:
    // `broken` is the owning Database's flag, held by reference, so a failure in one statement
    // marks the whole connection. The statement must not outlive that Database.
    SqliteStatement(sqlite3_stmt* statement, bool& broken) : statement_(statement), broken_(broken) {}
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    ~SqliteStatement() override { sqlite3_finalize(statement_); }

    void Bind(int index, int64_t value) override {
        Check(sqlite3_bind_int64(statement_, index, value), "bind");
    }
    void Bind(int index, std::string_view text) override {
        // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the caller's buffer may
        // go away before Step.
        Check(sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8),
              "bind");
    }
    void BindBlob(int index, const void* data, size_t size) override {
        Check(sqlite3_bind_blob64(statement_, index, data, size, SQLITE_TRANSIENT), "bind");
    }

    bool Step() override {
        int rc = sqlite3_step(statement_);
        if (rc == SQLITE_ROW) {
            return true;
        }
        if (rc == SQLITE_DONE) {
            return false;
        }
        Fail(rc, "step");
    }

    int64_t ColumnInt(int column) const override { return sqlite3_column_int64(statement_, column); }
    std::string ColumnText(int column) const override {
        // The text is fetched before its size, because sqlite3_column_text may convert the value
        // and the byte count must be that of the converted text. A NULL column gives an empty
        // string; ColumnIsNull tells the two apart.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        int size = sqlite3_column_bytes(statement_, column);
        return text == nullptr ? std::string() : std::string(text, static_cast<size_t>(size));
    }
    bool ColumnIsNull(int column) const override {
        return sqlite3_column_type(statement_, column) == SQLITE_NULL;
    }

    void Reset() override {
        sqlite3_reset(statement_);
        // sqlite3_reset keeps the bound values, so they are cleared separately: a parameter left
        // unbound in the next run is then NULL, not the previous run's value.
        sqlite3_clear_bindings(statement_);
    }

private:
    void Check(int rc, const char* what) const {
        if (rc != SQLITE_OK) {
            Fail(rc, what);
        }
    }
    [[noreturn]] void Fail(int code, const char* what) const {
        sqlite3* db = sqlite3_db_handle(statement_);
        // Once set, the flag stays set; a later, milder failure does not clear it.
        broken_ = broken_ || LeavesConnectionBroken(code);
        throw StoreError(std::string("sqlite ") + what + " failed: " + SqliteErrorText(db) + " (" +
                             sqlite3_sql(statement_) + ")",
                         code);
    }

    sqlite3_stmt* statement_;
    bool& broken_;
};

bool LeavesConnectionBroken(int code) {
    // Extended result codes keep the primary code in their low byte: SQLITE_IOERR_WRITE is 778,
    // and 778 & 0xff is 10, SQLITE_IOERR. A full disk (SQLITE_FULL) or a busy database is not in
    // the list, so the connection stays in use after one.
    switch (code & 0xff) {
        case SQLITE_IOERR:
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_CANTOPEN:
            return true;
        default:
            return false;
    }
}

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
    // NOMUTEX leaves out SQLite's own lock around the connection, so the rule of one thread at a
    // time is the caller's to keep.
    int flags = SQLITE_OPEN_NOMUTEX;
    flags |=
        access == Access::ReadWrite ? (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) : SQLITE_OPEN_READONLY;
    int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        // A failed open usually still yields a handle, which holds the message and has to be
        // closed. Closing a null one does nothing.
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw StoreError("cannot open database " + path.string() + ": " + message, rc);
    }
    sqlite3_extended_result_codes(db_, 1);
    // Another process (an admin reseed) may hold the write lock for a moment.
    sqlite3_busy_timeout(db_, 5000);
    try {
        if (access == Access::ReadWrite) {
            // SQLite answers the mode it is in; a file system without the shared memory WAL needs
            // (or a file another program keeps in another mode) leaves it in a rollback journal,
            // where commits are neither as durable nor as concurrent as this store promises.
            std::string mode = QueryText("PRAGMA journal_mode=WAL");
            if (mode != "wal") {
                throw StoreError("cannot use write-ahead logging for " + path.string() +
                                     " (the database stays in journal mode '" + mode + "')",
                                 SQLITE_CANTOPEN);
            }
        }
        Execute("PRAGMA synchronous=FULL");
        // SQLite keeps this setting per connection, not in the file, so it is made at each
        // opening.
        Execute("PRAGMA foreign_keys=ON");
    } catch (...) {
        // The destructor does not run when the constructor throws, so the handle is closed here.
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw;
    }
}

Database::~Database() {
    // The statements are finalized while the handle is still open; left to the member destructors,
    // they would go after the close.
    statements_.clear();
    sqlite3_close_v2(db_);
}

void Database::Execute(const char* sql) {
    char* error = nullptr;
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        broken_ = broken_ || LeavesConnectionBroken(rc);
        std::string message = error != nullptr ? SqliteErrorText(db_) : sqlite3_errstr(rc);
        sqlite3_free(error);
        throw StoreError(std::string("sqlite failed: ") + message + " (" + sql + ")", rc);
    }
}

Statement Database::Prepare(const char* sql) {
    // The key is the pointer, not the characters behind it. That is why `sql` must be a constant:
    // a reused buffer could find another query's statement.
    auto found = statements_.find(sql);
    if (found != statements_.end()) {
        return Statement(found->second.get());
    }
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (rc != SQLITE_OK) {
        broken_ = broken_ || LeavesConnectionBroken(rc);
        throw StoreError(std::string("sqlite prepare failed: ") + SqliteErrorText(db_) + " (" + sql + ")",
                         rc);
    }
    auto& cached = statements_[sql];
    cached = std::make_unique<SqliteStatement>(statement, broken_);
    return Statement(cached.get());
}

std::string Database::QueryText(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr);
    if (rc != SQLITE_OK) {
        throw StoreError(std::string("sqlite prepare failed: ") + SqliteErrorText(db_) + " (" + sql + ")",
                         rc);
    }
    std::string text;
    rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
        const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        text = value != nullptr ? value : "";
    }
    // The message is taken before the finalize, which may change the connection's last error. An
    // empty string stands for success.
    std::string failure = rc == SQLITE_ROW || rc == SQLITE_DONE ? "" : SqliteErrorText(db_);
    sqlite3_finalize(statement);
    if (!failure.empty()) {
        throw StoreError(std::string("sqlite failed: ") + failure + " (" + sql + ")", rc);
    }
    return text;
}

void Database::DeferLogFlush(std::function<void(int logPages)> onCommit) {
    if (!onCommit) {
        sqlite3_wal_hook(db_, nullptr, nullptr);
        onCommit_ = nullptr;
        return;
    }
    Execute("PRAGMA synchronous=NORMAL");
    Execute("PRAGMA wal_autocheckpoint=0");
    onCommit_ = std::move(onCommit);
    sqlite3_wal_hook(
        db_,
        [](void* self, sqlite3*, const char*, int pages) {
            auto& hook = static_cast<Database*>(self)->onCommit_;
            if (hook) {
                hook(pages);
            }
            // Another value would be reported as an error by the statement that committed,
            // although its commit already stands.
            return SQLITE_OK;
        },
        this);
}

std::pair<int, int> Database::Checkpoint() {
    int logPages = 0;
    int copied = 0;
    int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logPages, &copied);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        return {logPages, 0};
    }
    if (rc != SQLITE_OK) {
        broken_ = broken_ || LeavesConnectionBroken(rc);
        throw StoreError(std::string("sqlite checkpoint failed: ") + SqliteErrorText(db_), rc);
    }
    // With 100 pages in the log and a reader that still needs the state as of page 60, this can
    // answer {100, 60}; a later call copies the rest.
    return {logPages, copied};
}

int64_t Database::Changes() const {
    // Counts direct changes by the last INSERT, UPDATE or DELETE, not those of triggers or foreign
    // key actions. A SELECT in between leaves the number as it was.
    return sqlite3_changes64(db_);
}

bool Database::InAutocommit() const {
    return sqlite3_get_autocommit(db_) != 0;
}

}  // namespace service
