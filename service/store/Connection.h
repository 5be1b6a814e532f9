#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "service/store/Statement.h"

namespace service {

/// One connection to the service's database, SQLite or PostgreSQL. The service writes its SQL once
/// for both: parameters are numbered `?N`, and what only one engine accepts stays out of it (the
/// schema is the exception, see Migrations). A connection must be used by one thread at a time.
class Connection {
public:
    enum class Access { ReadWrite, ReadOnly };
    enum class Dialect { Sqlite, Postgres };

    virtual ~Connection() = default;

    /// Runs SQL without parameters (schema, settings, transaction control). Throws StoreError.
    virtual void Execute(const char* sql) = 0;
    /// The cached statement for `sql`, ready for binding. `sql` must be a constant of the program.
    virtual Statement Prepare(const char* sql) = 0;
    /// Opens a write transaction: SQLite takes its write lock at once, PostgreSQL runs it
    /// serializable, so a conflict with another writer is reported (and retried) instead of lost.
    virtual void BeginWrite() = 0;
    /// Opens a write transaction whose jobs hold row locks on what they change (the write queue
    /// locks each player's row): PostgreSQL runs it at READ COMMITTED, where a row lock serialises
    /// the writers of a row without the aborts of SERIALIZABLE. SQLite takes its write lock at once.
    virtual void BeginLocked() { BeginWrite(); }
    /// BeginLocked, then `lockSql` (one `?1` parameter, bound to `parameter`), which takes the row
    /// locks the transaction's jobs write under. SQLite's write lock covers every row already.
    virtual void BeginLockingRows(const char* /*lockSql*/, const std::string& /*parameter*/) {
        BeginLocked();
    }
    /// Rows changed by the last statement.
    virtual int64_t Changes() const = 0;
    /// True while a transaction is open (false again after the engine gave one up on its own).
    virtual bool InTransaction() const = 0;
    /// False once the connection is lost for good; a pool drops it instead of reusing it.
    virtual bool Healthy() const = 0;
    virtual Dialect Kind() const = 0;
    /// The database for messages and logs: the file, or the URL with its password masked.
    virtual std::string Describe() const = 0;
};

/// True when `location` names a PostgreSQL database (`postgresql://…` or `postgres://…`) rather
/// than a SQLite file.
bool IsPostgresUrl(std::string_view location);

/// `location` fit for a log: a PostgreSQL URL with its password (in the user part or as a
/// `password=` parameter) replaced by "***"; a file path as it is.
std::string MaskLocation(std::string_view location);

/// Opens the database at `location`: a PostgreSQL URL, otherwise a SQLite file (created for
/// ReadWrite). Throws StoreError with a message that never holds a password.
std::unique_ptr<Connection> OpenConnection(const std::string& location, Connection::Access access);

}  // namespace service
