#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace service {

/// A statement prepared once on its connection and run many times. Each engine implements it.
class PreparedStatement {
public:
    virtual ~PreparedStatement() = default;
    virtual void Bind(int index, int64_t value) = 0;
    virtual void Bind(int index, std::string_view text) = 0;
    virtual void BindBlob(int index, const void* data, size_t size) = 0;
    virtual bool Step() = 0;
    virtual int64_t ColumnInt(int column) const = 0;
    virtual std::string ColumnText(int column) const = 0;
    virtual bool ColumnIsNull(int column) const = 0;
    /// Drops the rows of the last run and the bindings; never throws.
    virtual void Reset() = 0;
};

/// A borrowed handle on a prepared statement cached by its connection. The statement is reset and its
/// bindings cleared when the handle goes away, so a read never keeps its snapshot open afterwards.
/// Values are only ever bound, never spliced into the SQL text.
class Statement {
public:
    explicit Statement(PreparedStatement* statement) : statement_(statement) {}
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept : statement_(other.statement_) { other.statement_ = nullptr; }
    ~Statement() {
        if (statement_ != nullptr) {
            statement_->Reset();
        }
    }

    /// Parameters are numbered from 1, as in SQL.
    Statement& Bind(int index, int64_t value) {
        statement_->Bind(index, value);
        return *this;
    }
    Statement& Bind(int index, std::string_view text) {
        statement_->Bind(index, text);
        return *this;
    }
    Statement& BindBlob(int index, const void* data, size_t size) {
        statement_->BindBlob(index, data, size);
        return *this;
    }

    /// Advances to the next row; false once the statement has run to completion.
    bool Step() { return statement_->Step(); }
    /// Runs a statement that returns no rows.
    void Run() {
        while (Step()) {
        }
    }

    int64_t ColumnInt(int column) const { return statement_->ColumnInt(column); }
    std::string ColumnText(int column) const { return statement_->ColumnText(column); }
    bool ColumnIsNull(int column) const { return statement_->ColumnIsNull(column); }

private:
    PreparedStatement* statement_;
};

}  // namespace service
