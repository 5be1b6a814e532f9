#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3_stmt;

namespace service {

/// A borrowed handle on a prepared statement cached by its `Database`. The statement is reset and its
/// bindings cleared when the handle goes away, so a read never keeps its snapshot open afterwards.
/// Values are only ever bound, never spliced into the SQL text.
class Statement {
public:
    explicit Statement(sqlite3_stmt* statement) : statement_(statement) {}
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept : statement_(other.statement_) { other.statement_ = nullptr; }
    ~Statement();

    /// Parameters are numbered from 1, as in SQL.
    Statement& Bind(int index, int64_t value);
    Statement& Bind(int index, std::string_view text);
    Statement& BindBlob(int index, const void* data, size_t size);

    /// Advances to the next row; false once the statement has run to completion.
    bool Step();
    /// Runs a statement that returns no rows.
    void Run();

    int64_t ColumnInt(int column) const;
    std::string ColumnText(int column) const;
    bool ColumnIsNull(int column) const;

private:
    [[noreturn]] void Fail(int code, const char* what) const;

    sqlite3_stmt* statement_;
};

}  // namespace service
