#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "service/store/Connection.h"

struct pg_conn;
struct pg_result;

namespace service {

/// What a PostgreSQL URL may say that must never reach a log.
struct PgUrl {
    /// The URL with every password in it replaced by "***".
    static std::string Masked(std::string_view url);
    /// The passwords the URL holds, as written and percent-decoded, to scrub from messages.
    static std::vector<std::string> Secrets(std::string_view url);
};

class PgStatement;

/// One PostgreSQL connection through libpq. Statements are prepared on the server once per
/// connection and cached by their text, their `?N` parameters turned into `$N`. Write transactions
/// are serializable. A lost connection is opened again when it is next used outside a transaction:
/// at the next write transaction, or for a read of a read-only connection, which is sent again.
class PgConnection : public Connection {
public:
    /// Connects to `url`. Throws StoreError (with the password masked) when the URL is malformed or
    /// the database cannot be reached.
    PgConnection(const std::string& url, Access access);
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;
    ~PgConnection() override;

    void Execute(const char* sql) override;
    Statement Prepare(const char* sql) override;
    void BeginWrite() override;
    void BeginLocked() override;
    /// BeginLocked, then `lockSql` (one `?1` parameter, bound to `parameter`), both sent at once and
    /// answered in one round trip.
    void BeginLockingRows(const char* lockSql, const std::string& parameter) override;
    int64_t Changes() const override { return changes_; }
    bool InTransaction() const override;
    bool Healthy() const override;
    Dialect Kind() const override { return Dialect::Postgres; }
    std::string Describe() const override { return masked_; }

    /// For its statements: returns a successful result, noting the rows it changed, or frees a
    /// failed one and throws StoreError with the server's SQLSTATE.
    pg_result* Check(pg_result* result, const char* what, const std::string& sql);
    pg_conn* Handle() { return conn_; }
    /// Opens the connection again after it was lost; the statements are prepared again as they are
    /// next used. Throws StoreError when the server cannot be reached.
    void Reconnect();
    /// Counts the reconnections: a statement prepared in an earlier generation is gone.
    int Generation() const { return generation_; }
    bool ReadOnly() const { return access_ == Access::ReadOnly; }
    void PrepareOnServer(const std::string& name, const std::string& sql);

private:
    void Begin(const char* sql);
    void SendBeginAndLock(const char* lockSql, const std::string& parameter);
    void Connect();
    void Configure();
    std::string Scrub(std::string text) const;

    std::string url_;
    std::string masked_;
    std::vector<std::string> secrets_;
    Access access_;
    pg_conn* conn_ = nullptr;
    int64_t changes_ = 0;
    int generation_ = 0;
    std::unordered_map<const char*, std::unique_ptr<PgStatement>> statements_;
};

}  // namespace service
