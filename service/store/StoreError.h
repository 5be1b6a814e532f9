#pragma once

#include <stdexcept>
#include <string>

namespace service {

/// A failure of the database itself (cannot open, disk full, I/O error, corrupt file, lost
/// connection). Operations catch it at their boundary and answer a storage error; nothing partial is
/// ever committed.
class StoreError : public std::runtime_error {
public:
    StoreError(const std::string& what, int sqliteCode, std::string sqlState = {})
        : std::runtime_error(what), sqliteCode_(sqliteCode), sqlState_(std::move(sqlState)) {}
    int SqliteCode() const { return sqliteCode_; }
    /// PostgreSQL's five-character error code; empty for SQLite.
    const std::string& SqlState() const { return sqlState_; }
    /// The transaction lost a race with another one and may simply run again from its start: a
    /// serialization failure, a deadlock, a unique key another writer took first (the repeat then
    /// finds the row and takes the path for an existing one), or a table another server created
    /// first while both brought the schema up to date.
    bool RetryWhole() const {
        return sqlState_ == "40001" || sqlState_ == "40P01" || sqlState_ == "23505" || sqlState_ == "42P07" ||
               sqlState_ == "42710";
    }

private:
    int sqliteCode_;
    std::string sqlState_;
};

}  // namespace service
