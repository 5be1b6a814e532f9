/*
 * Drives one SQLite prepared statement: values are bound, Step walks the rows, the Column readers
 * take values from the current row, and a failed bind or step goes through Fail, which throws
 * StoreError. The destructor resets the statement without finalizing it, so the same one can be
 * bound and run again.
 */
#include "service/store/Statement.h"

#include <sqlite3.h>

#include <string>

#include "service/store/Database.h"
#include "service/store/StoreError.h"

namespace service {

Statement::~Statement() {
    if (statement_ != nullptr) {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
}

Statement& Statement::Bind(int index, int64_t value) {
    int rc = sqlite3_bind_int64(statement_, index, value);
    if (rc != SQLITE_OK) {
        Fail(rc, "bind");
    }
    return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the caller's text may go
    // away before Step.
    int rc = sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (rc != SQLITE_OK) {
        Fail(rc, "bind");
    }
    return *this;
}

Statement& Statement::BindBlob(int index, const void* data, size_t size) {
    int rc = sqlite3_bind_blob64(statement_, index, data, size, SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) {
        Fail(rc, "bind");
    }
    return *this;
}

bool Statement::Step() {
    int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    Fail(rc, "step");
}

void Statement::Run() {
    while (Step()) {
    }
}

int64_t Statement::ColumnInt(int column) const {
    return sqlite3_column_int64(statement_, column);
}

std::string Statement::ColumnText(int column) const {
    // The text must be fetched before its size: this call may convert the value to UTF-8, and
    // sqlite3_column_bytes then measures the converted form. NULL reads as an empty string.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    int size = sqlite3_column_bytes(statement_, column);
    return text == nullptr ? std::string() : std::string(text, static_cast<size_t>(size));
}

bool Statement::ColumnIsNull(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

void Statement::Fail(int code, const char* what) const {
    sqlite3* db = sqlite3_db_handle(statement_);
    throw StoreError(std::string("sqlite ") + what + " failed: " + SqliteErrorText(db) + " (" +
                         sqlite3_sql(statement_) + ")",
                     code);
}

}  // namespace service
