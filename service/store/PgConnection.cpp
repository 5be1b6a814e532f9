/*
 * Runs the service's SQL on PostgreSQL through libpq. Prepare rewrites the `?N` parameters and
 * caches a PgStatement, which is prepared on the server at its first run and again whenever the
 * connection's generation has moved on. Results pass through Check, which records the changed rows
 * or throws a StoreError with the SQLSTATE and with passwords scrubbed. A lost connection is
 * reopened at just two points: at the start of a transaction, and for a read on a read-only
 * connection outside one. Elsewhere the loss is reported, since earlier work of the transaction
 * went with it.
 */
#include "service/store/PgConnection.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "service/store/StoreError.h"
#include "service/util/Hex.h"

namespace service {

namespace {

/// Where the passwords sit in a URL: after the user name, and as `password=` parameters. A raw '@'
/// in a password makes the URL unusable, but the whole of it up to the last '@' is still masked.
std::vector<std::pair<size_t, size_t>> PasswordSpans(std::string_view url) {
    std::vector<std::pair<size_t, size_t>> spans;
    size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) {
        return spans;
    }
    size_t start = scheme + 3;
    // The user part ends at the first '/' or '?', so an '@' in the path or the parameters is not
    // taken for its end.
    size_t end = std::min(url.find_first_of("/?", start), url.size());
    size_t at = url.substr(0, end).rfind('@');
    if (at != std::string_view::npos && at >= start) {
        // The first colon ends the user name, so a password may hold further colons. The search
        // stops before the '@', which keeps the port's colon out of it.
        size_t colon = url.substr(0, at).find(':', start);
        if (colon != std::string_view::npos) {
            spans.emplace_back(colon + 1, at - colon - 1);
        }
    }
    size_t query = url.find('?', start);
    if (query != std::string_view::npos) {
        constexpr std::string_view kKey = "password=";
        // `p` may equal the size after a trailing '&': find and substr still accept that position,
        // and the next step to size + 1 ends the loop.
        for (size_t p = query + 1; p <= url.size();) {
            size_t amp = std::min(url.find('&', p), url.size());
            if (url.substr(p, amp - p).starts_with(kKey)) {
                spans.emplace_back(p + kKey.size(), amp - p - kKey.size());
            }
            p = amp + 1;
        }
    }
    return spans;
}

// Turns "p%40ss" into "p@ss" (4 * 16 + 0 = 64, '@'). A '%' without two hex digits after it is
// copied as it stands.
std::string PercentDecode(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexDigitValue(text[i + 1]) >= 0 &&
            HexDigitValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// libpq ends its messages with a newline, which would split the errors they are built into.
std::string TrimEnd(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

/// `sql` with its `?N` parameters written `$N`, and how many there are.
std::string TranslateParameters(const char* sql, int& count) {
    std::string text;
    bool quoted = false;
    count = 0;
    for (const char* p = sql; *p != '\0'; ++p) {
        if (*p == '\'') {
            // A doubled quote inside a literal flips the flag twice, so the literal goes on as it
            // should.
            quoted = !quoted;
        }
        // "a = ?2 AND b = '?1'" becomes "a = $2 AND b = '?1'" with a count of 2. The count is the
        // highest number seen, not the number of uses, and a '?' without a digit after it is left
        // alone.
        if (!quoted && *p == '?' && p[1] >= '0' && p[1] <= '9') {
            text.push_back('$');
            int number = 0;
            while (p[1] >= '0' && p[1] <= '9') {
                ++p;
                number = number * 10 + (*p - '0');
                text.push_back(*p);
            }
            count = std::max(count, number);
            continue;
        }
        text.push_back(*p);
    }
    return text;
}

}  // namespace

std::string PgUrl::Masked(std::string_view url) {
    std::string masked(url);
    auto spans = PasswordSpans(url);
    std::sort(spans.begin(), spans.end());
    // Replaced from the last to the first, so the offsets still to come stay valid: turning the
    // two characters at 15 into "***" first would move a span at 31 to 32.
    for (auto span = spans.rbegin(); span != spans.rend(); ++span) {
        masked.replace(span->first, span->second, "***");
    }
    return masked;
}

std::vector<std::string> PgUrl::Secrets(std::string_view url) {
    std::vector<std::string> secrets;
    for (auto [at, size] : PasswordSpans(url)) {
        // An empty secret would match at every position, and Scrub would never finish.
        if (size == 0) {
            continue;
        }
        std::string raw(url.substr(at, size));
        std::string decoded = PercentDecode(raw);
        // A message may quote the password as the URL spells it or as it was decoded, so both
        // forms are kept when they differ.
        if (decoded != raw && !decoded.empty()) {
            secrets.push_back(std::move(decoded));
        }
        secrets.push_back(std::move(raw));
    }
    // Longest first, so a password that holds another is scrubbed whole.
    std::sort(secrets.begin(), secrets.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    return secrets;
}

/// A server-side prepared statement. A run fetches all of its rows at once; the statements of
/// the service return a handful. It is prepared again on a connection that was opened again.
class PgStatement : public PreparedStatement {
public:
    PgStatement(PgConnection& connection, std::string name, std::string sql, int parameters, int generation)
        : connection_(connection),
          name_(std::move(name)),
          sql_(std::move(sql)),
          values_(static_cast<size_t>(parameters)),
          bound_(static_cast<size_t>(parameters)),
          formats_(static_cast<size_t>(parameters)),
          generation_(generation) {}
    PgStatement(const PgStatement&) = delete;
    PgStatement& operator=(const PgStatement&) = delete;
    ~PgStatement() override { PQclear(result_); }

    // Sent as decimal text (format 0); the server works out the parameter's type from the
    // statement.
    void Bind(int index, int64_t value) override { Set(index, std::to_string(value), 0); }
    void Bind(int index, std::string_view text) override {
        // libpq passes text parameters up to their first NUL; PostgreSQL text cannot hold one anyway.
        if (text.find('\0') != std::string_view::npos) {
            throw StoreError("postgresql cannot store text holding a NUL character (" + sql_ + ")", 0,
                             "22021");
        }
        Set(index, std::string(text), 0);
    }
    void BindBlob(int index, const void* data, size_t size) override {
        // Format 1 is binary: the bytes go as they are, NULs included, with their length given in
        // Send.
        Set(index, std::string(static_cast<const char*>(data), size), 1);
    }

    // The first call runs the statement and fetches its rows; later calls just move to the next
    // one. A command that returns no rows answers false at once. Nothing is sent again until Reset
    // drops the result.
    bool Step() override {
        if (result_ == nullptr) {
            Execute();
            row_ = -1;
        }
        ++row_;
        return row_ < PQntuples(result_);
    }

    int64_t ColumnInt(int column) const override {
        // Results arrive as text. A NULL column reads as an empty string and so gives 0, as in
        // SQLite.
        return std::strtoll(PQgetvalue(result_, row_, column), nullptr, 10);
    }
    std::string ColumnText(int column) const override {
        return std::string(PQgetvalue(result_, row_, column),
                           static_cast<size_t>(PQgetlength(result_, row_, column)));
    }
    bool ColumnIsNull(int column) const override { return PQgetisnull(result_, row_, column) != 0; }

    void Reset() override {
        PQclear(result_);
        result_ = nullptr;
        // The old values stay in their slots, but Send passes an unbound slot as NULL.
        std::fill(bound_.begin(), bound_.end(), false);
    }

private:
    void Set(int index, std::string value, int format) {
        if (index < 1 || index > static_cast<int>(values_.size())) {
            throw StoreError(
                "postgresql bind failed: no parameter " + std::to_string(index) + " (" + sql_ + ")", 0);
        }
        // Parameters count from 1, slots from 0: `?1` lives in slot 0.
        auto at = static_cast<size_t>(index - 1);
        values_[at] = std::move(value);
        bound_[at] = true;
        formats_[at] = format;
    }

    void Execute() {
        // A read outside any transaction may simply be sent again on a new connection when the old
        // one turns out to be gone (a restarted server, an idle connection a firewall dropped).
        const bool idle = connection_.ReadOnly() && !connection_.InTransaction();
        try {
            Send();
        } catch (const StoreError&) {
            // On a healthy connection the server refused the statement itself, and sending it
            // again would not help.
            if (!idle || connection_.Healthy()) {
                throw;
            }
            connection_.Reconnect();
            Send();
        }
    }

    void Send() {
        if (generation_ != connection_.Generation()) {
            connection_.PrepareOnServer(name_, sql_);
            // Set after the prepare has succeeded, so a failed one is tried again at the next run.
            generation_ = connection_.Generation();
        }
        size_t count = values_.size();
        std::vector<const char*> values(count);
        std::vector<int> lengths(count);
        for (size_t i = 0; i < count; ++i) {
            // As in SQLite, a parameter left unbound is NULL.
            values[i] = bound_[i] ? values_[i].c_str() : nullptr;
            lengths[i] = static_cast<int>(values_[i].size());
        }
        // When Check throws it has already freed the result, and `result_` stays null, so the next
        // Step runs the statement again.
        result_ =
            connection_.Check(PQexecPrepared(connection_.Handle(), name_.c_str(), static_cast<int>(count),
                                             values.data(), lengths.data(), formats_.data(), 0),
                              "step", sql_);
    }

    PgConnection& connection_;
    std::string name_;
    std::string sql_;
    std::vector<std::string> values_;
    std::vector<bool> bound_;
    std::vector<int> formats_;
    PGresult* result_ = nullptr;
    int row_ = -1;
    /// The connection's generation it was prepared in (-1: not yet).
    int generation_;
};

PgConnection::PgConnection(const std::string& url, Access access)
    : url_(url), masked_(PgUrl::Masked(url)), secrets_(PgUrl::Secrets(url)), access_(access) {
    // The masked URL and the secrets are ready by now; the errors of Connect are built with them.
    Connect();
}

PgConnection::~PgConnection() {
    statements_.clear();
    PQfinish(conn_);
}

void PgConnection::Connect() {
    char* error = nullptr;
    // Parsing first tells a malformed URL from a server that can't be reached. The parsed options
    // are not used further.
    PQconninfoOption* parsed = PQconninfoParse(url_.c_str(), &error);
    if (parsed == nullptr) {
        std::string why = error != nullptr ? error : "out of memory";
        PQfreemem(error);
        throw StoreError("the database URL " + masked_ + " is malformed: " + Scrub(TrimEnd(why)), 0, "08001");
    }
    PQconninfoFree(parsed);
    // The URL may set its own connect_timeout: keywords listed before dbname yield to it.
    const char* keys[] = {"connect_timeout", "application_name", "dbname", nullptr};
    const char* values[] = {"10", "bungeo", url_.c_str(), nullptr};
    // The last argument lets libpq expand `dbname` as a whole URL instead of taking it for a
    // database's name.
    conn_ = PQconnectdbParams(keys, values, 1);
    if (conn_ == nullptr || PQstatus(conn_) != CONNECTION_OK) {
        // The reason is read before PQfinish, which frees the connection object that holds it.
        // libpq returns such an object even for a failed attempt.
        std::string why = conn_ != nullptr ? PQerrorMessage(conn_) : "out of memory";
        PQfinish(conn_);
        conn_ = nullptr;
        throw StoreError("cannot connect to the database " + masked_ + ": " + Scrub(TrimEnd(why)), 0,
                         "08001");
    }
    Configure();
}

void PgConnection::Configure() {
    PQsetClientEncoding(conn_, "UTF8");
    // Notices ("relation already exists, skipping") are the server's chatter, not the operator's.
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
    if (access_ == Access::ReadOnly) {
        // A setting of the session, so Reconnect has to call Configure again. The server then
        // refuses writes in a transaction that does not explicitly ask for read-write.
        Execute("SET default_transaction_read_only = on");
    }
}

void PgConnection::Execute(const char* sql) {
    PQclear(Check(PQexec(conn_, sql), "exec", sql));
}

Statement PgConnection::Prepare(const char* sql) {
    // Looked up by the pointer, as in the SQLite connection, so `sql` must be a constant that
    // stays in place.
    auto found = statements_.find(sql);
    if (found != statements_.end()) {
        return Statement(found->second.get());
    }
    int parameters = 0;
    std::string text = TranslateParameters(sql, parameters);
    // Prepared on the server at its first run, where a lost connection is handled.
    std::string name = "bungeo_" + std::to_string(statements_.size() + 1);
    auto& cached = statements_[sql];
    cached = std::make_unique<PgStatement>(*this, std::move(name), std::move(text), parameters, -1);
    return Statement(cached.get());
}

void PgConnection::PrepareOnServer(const std::string& name, const std::string& sql) {
    PQclear(Check(PQprepare(conn_, name.c_str(), sql.c_str(), 0, nullptr), "prepare", sql));
}

void PgConnection::Reconnect() {
    // The server went away (restart, failover, network); its prepared statements went with it.
    PQreset(conn_);
    // Raised even if the reset failed, so that each cached statement is prepared anew before its
    // next run.
    ++generation_;
    if (!Healthy()) {
        throw StoreError("lost the connection to " + masked_ + ": " + Scrub(TrimEnd(PQerrorMessage(conn_))),
                         0, "08006");
    }
    Configure();
}

// Under SERIALIZABLE a conflict can fail a later statement or the COMMIT itself, with SQLSTATE
// 40001; the whole transaction then has to be run again.
void PgConnection::BeginWrite() {
    Begin("BEGIN ISOLATION LEVEL SERIALIZABLE");
}

void PgConnection::BeginLocked() {
    Begin("BEGIN ISOLATION LEVEL READ COMMITTED");
}

void PgConnection::BeginLockingRows(const char* lockSql, const std::string& parameter) {
    if (!Healthy()) {
        Reconnect();
    }
    try {
        // Sends BEGIN and the lock together, in one round trip instead of two. If the lock fails
        // on a healthy connection, the transaction BEGIN opened remains in its failed state until
        // it is rolled back.
        SendBeginAndLock(lockSql, parameter);
    } catch (const StoreError&) {
        // As for a BEGIN alone: a connection found gone had nothing of this transaction yet.
        if (Healthy()) {
            throw;
        }
        Reconnect();
        SendBeginAndLock(lockSql, parameter);
    }
}

void PgConnection::SendBeginAndLock(const char* lockSql, const std::string& parameter) {
    static constexpr const char* kBegin = "BEGIN ISOLATION LEVEL READ COMMITTED";
    int count = 0;
    const std::string lock = TranslateParameters(lockSql, count);
    // libpq refuses pipeline mode while an earlier command is still unfinished on the connection.
    if (PQenterPipelineMode(conn_) != 1) {
        throw StoreError("postgresql pipeline failed: " + Scrub(TrimEnd(PQerrorMessage(conn_))), 0,
                         Healthy() ? "" : "08006");
    }
    const char* values[] = {parameter.c_str()};
    std::optional<StoreError> failure;
    if (PQsendQueryParams(conn_, kBegin, 0, nullptr, nullptr, nullptr, nullptr, 0) != 1 ||
        PQsendQueryParams(conn_, lock.c_str(), 1, nullptr, values, nullptr, nullptr, 0) != 1 ||
        PQpipelineSync(conn_) != 1) {
        failure.emplace(
            "postgresql send failed: " + Scrub(TrimEnd(PQerrorMessage(conn_))) + " (" + lock + ")", 0,
            Healthy() ? "" : "08006");
    } else {
        // Each statement's result is followed by a null; the sync's result ends the pipeline. Two
        // nulls in a row mean the connection gave out on the way.
        bool lastWasNull = false;
        for (;;) {
            // A good run takes five calls: BEGIN's result, null, the lock's result, null, the
            // sync.
            PGresult* result = PQgetResult(conn_);
            if (result == nullptr) {
                if (lastWasNull) {
                    failure.emplace("postgresql lost the connection during BEGIN (" + lock + ")", 0, "08006");
                    break;
                }
                lastWasNull = true;
                continue;
            }
            lastWasNull = false;
            if (PQresultStatus(result) == PGRES_PIPELINE_SYNC) {
                PQclear(result);
                break;
            }
            // An error is kept rather than thrown at once, because the results up to the sync must
            // be read before the connection can leave pipeline mode.
            try {
                PQclear(Check(result, "step", lock));
            } catch (const StoreError& e) {
                // The first failure is the cause: when BEGIN fails, the server skips the lock,
                // whose result then reports just that it was aborted.
                if (!failure) {
                    failure = e;
                }
            }
        }
    }
    PQexitPipelineMode(conn_);
    if (failure) {
        throw *failure;
    }
}

void PgConnection::Begin(const char* sql) {
    if (!Healthy()) {
        Reconnect();
    }
    try {
        Execute(sql);
    } catch (const StoreError&) {
        // Nothing of the transaction was sent yet: a connection found gone is opened again.
        if (Healthy()) {
            // The server is still there and refused the BEGIN, so the caller gets its error.
            throw;
        }
        Reconnect();
        Execute(sql);
    }
}

bool PgConnection::InTransaction() const {
    PGTransactionStatusType status = PQtransactionStatus(conn_);
    // A failed transaction counts as open, since it still needs its ROLLBACK. A lost connection
    // has the status PQTRANS_UNKNOWN and answers false.
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

bool PgConnection::Healthy() const {
    // Tells what libpq has noticed so far, without asking the server. A dropped connection may
    // look healthy until a call fails, so Begin checks both before and after sending.
    return conn_ != nullptr && PQstatus(conn_) == CONNECTION_OK;
}

// Takes over `result`: on success it goes back to the caller, who must clear it; on failure it is
// freed here before the throw. A null result counts as a failure.
pg_result* PgConnection::Check(pg_result* result, const char* what, const std::string& sql) {
    ExecStatusType status = result != nullptr ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
        const char* changed = PQcmdTuples(result);
        // "UPDATE 3" gives 3, and a command without a count, such as BEGIN, gives 0. A SELECT also
        // sets it, to the rows it returned, so Changes must be read before the next statement.
        changes_ = *changed != '\0' ? std::strtoll(changed, nullptr, 10) : 0;
        return result;
    }
    std::string state;
    std::string message;
    if (result != nullptr) {
        const char* code = PQresultErrorField(result, PG_DIAG_SQLSTATE);
        // Copied into strings, because the fields belong to the result cleared below.
        state = code != nullptr ? code : "";
        const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
        message = primary != nullptr ? primary : PQresultErrorMessage(result);
        PQclear(result);
    }
    if (message.empty()) {
        message = PQerrorMessage(conn_);
    }
    // An error raised by libpq itself carries no SQLSTATE; 08006, connection failure, lets callers
    // recognise a lost connection.
    if (state.empty() && !Healthy()) {
        state = "08006";
    }
    throw StoreError(
        "postgresql " + std::string(what) + " failed: " + Scrub(TrimEnd(message)) + " (" + sql + ")", 0,
        state);
}

std::string PgConnection::Scrub(std::string text) const {
    for (const auto& secret : secrets_) {
        // The search goes on after the three stars just written. With a secret of "*", "a*b"
        // becomes "a***b" and the next search starts at 4; from 1 it would match its own stars for
        // ever.
        for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3)) {
            text.replace(at, secret.size(), "***");
        }
    }
    return text;
}

}  // namespace service
