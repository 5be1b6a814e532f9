#pragma once

#include <stdexcept>
#include <string>

namespace service {

/// A failure of the database itself (cannot open, disk full, I/O error, corrupt file). Operations
/// catch it at their boundary and answer a storage error; nothing partial is ever committed.
class StoreError : public std::runtime_error {
public:
    StoreError(const std::string& what, int sqliteCode) : std::runtime_error(what), sqliteCode_(sqliteCode) {}
    int SqliteCode() const { return sqliteCode_; }

private:
    int sqliteCode_;
};

}  // namespace service
