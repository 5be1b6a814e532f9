/*
 * Turns typed calls into single SQL statements on one borrowed connection and copies the resulting
 * rows into plain values. A call prepares a statement, binds its parameters from 1, steps or runs
 * it, and lets the handle reset the statement as it goes out of scope. Updates guarded by a WHERE
 * condition tell their outcome through the connection's change count. The SQL is shared by SQLite
 * and PostgreSQL except in the player data calls that branch on the dialect. No call opens a
 * transaction, so those made of several statements rely on the caller's to be all or nothing.
 */
#include "service/store/Store.h"

#include "service/store/StoreError.h"

namespace service {

std::optional<int64_t> Store::FindPlayer(std::string_view customId) {
    auto query = db_.Prepare("SELECT id FROM players WHERE custom_id = ?1");
    query.Bind(1, customId);
    if (!query.Step()) {
        return std::nullopt;
    }
    return query.ColumnInt(0);
}

// The id comes back as a row of the INSERT itself through RETURNING, so no second query is needed
// on either engine. That is why this steps once and reads a column instead of calling Run, which
// would discard the row.
int64_t Store::CreatePlayer(std::string_view customId, int64_t nowMs) {
    auto query = db_.Prepare("INSERT INTO players (custom_id, created_at) VALUES (?1, ?2) RETURNING id");
    query.Bind(1, customId).Bind(2, nowMs);
    if (!query.Step()) {
        throw StoreError("the new player's id did not come back", 0);
    }
    return query.ColumnInt(0);
}

// An unknown player and a player whose hash is NULL both give an empty string, so a caller that
// must tell them apart has to check the player first.
std::string Store::PlayerSecretHash(int64_t playerId) {
    auto query = db_.Prepare("SELECT secret_hash FROM players WHERE id = ?1");
    query.Bind(1, playerId);
    if (!query.Step() || query.ColumnIsNull(0)) {
        return {};
    }
    return query.ColumnText(0);
}

// The test for an existing secret sits in the UPDATE's WHERE, so check and write are one statement
// and the first secret set stays. False also comes back for a player id that has no row.
bool Store::SetPlayerSecretHash(int64_t playerId, std::string_view secretHashHex) {
    db_.Prepare("UPDATE players SET secret_hash = ?2 WHERE id = ?1 AND secret_hash IS NULL")
        .Bind(1, playerId)
        .Bind(2, secretHashHex)
        .Run();
    // Read directly after the write: another write on this connection would replace the count.
    return db_.Changes() == 1;
}

bool Store::DeleteSession(const Digest& ticketHash) {
    db_.Prepare("DELETE FROM sessions WHERE ticket_hash = ?1")
        .BindBlob(1, ticketHash.data(), ticketHash.size())
        .Run();
    return db_.Changes() == 1;
}

void Store::InsertSession(const Digest& ticketHash, int64_t playerId, int64_t nowMs, int64_t expiresMs) {
    auto query = db_.Prepare(
        "INSERT INTO sessions (ticket_hash, player_id, created_at, expires_at) VALUES (?1, ?2, ?3, ?4)");
    query.BindBlob(1, ticketHash.data(), ticketHash.size())
        .Bind(2, playerId)
        .Bind(3, nowMs)
        .Bind(4, expiresMs);
    query.Run();
}

// The expiry moment itself counts as expired: with expires_at 5000 the session is found at 4999
// and not at 5000. The deletions below use `<=`, the exact complement, so they never remove a
// session this query would still accept at the same time.
std::optional<int64_t> Store::FindSessionPlayer(const Digest& ticketHash, int64_t nowMs) {
    auto query = db_.Prepare("SELECT player_id FROM sessions WHERE ticket_hash = ?1 AND expires_at > ?2");
    query.BindBlob(1, ticketHash.data(), ticketHash.size()).Bind(2, nowMs);
    if (!query.Step()) {
        return std::nullopt;
    }
    return query.ColumnInt(0);
}

// The limit sits in a subquery because PostgreSQL's DELETE takes no LIMIT of its own. A result
// equal to `limit` means more expired sessions may remain; a smaller one means this pass found no
// others.
int64_t Store::DeleteExpiredSessions(int64_t nowMs, int64_t limit) {
    db_.Prepare(
           "DELETE FROM sessions WHERE ticket_hash IN "
           "(SELECT ticket_hash FROM sessions WHERE expires_at <= ?1 LIMIT ?2)")
        .Bind(1, nowMs)
        .Bind(2, limit)
        .Run();
    return db_.Changes();
}

// Expired sessions go first so that they don't take up places among the newest ones counted by the
// second DELETE.
void Store::TrimSessions(int64_t playerId, const Digest& keep, int64_t maxSessions, int64_t nowMs) {
    db_.Prepare("DELETE FROM sessions WHERE player_id = ?1 AND expires_at <= ?2")
        .Bind(1, playerId)
        .Bind(2, nowMs)
        .Run();
    // The session just issued stays whatever the clock says, with the newest of the others.
    db_.Prepare(
           "DELETE FROM sessions WHERE player_id = ?1 AND ticket_hash != ?2 AND ticket_hash NOT IN "
           "(SELECT ticket_hash FROM sessions WHERE player_id = ?1 AND ticket_hash != ?2 "
           "ORDER BY created_at DESC LIMIT ?3 - 1)")
        .Bind(1, playerId)
        .BindBlob(2, keep.data(), keep.size())
        .Bind(3, maxSessions)
        .Run();
}

std::map<std::string, std::string> Store::AllPlayerData(int64_t playerId) {
    auto query = db_.Prepare("SELECT key, value FROM player_data WHERE player_id = ?1");
    query.Bind(1, playerId);
    std::map<std::string, std::string> data;
    while (query.Step()) {
        data.emplace(query.ColumnText(0), query.ColumnText(1));
    }
    return data;
}

// No value means the key is absent; a key stored with an empty value gives an empty string
// instead.
std::optional<std::string> Store::PlayerDataValue(int64_t playerId, std::string_view key) {
    auto query = db_.Prepare("SELECT value FROM player_data WHERE player_id = ?1 AND key = ?2");
    query.Bind(1, playerId).Bind(2, key);
    if (!query.Step()) {
        return std::nullopt;
    }
    return query.ColumnText(0);
}

int64_t Store::CountPlayerData(int64_t playerId) {
    auto query = db_.Prepare("SELECT COUNT(*) FROM player_data WHERE player_id = ?1");
    // An aggregate without GROUP BY yields exactly one row, even for a player with no data, so the
    // result of Step needs no test.
    query.Bind(1, playerId).Step();
    return query.ColumnInt(0);
}

// COALESCE turns the NULL that SUM gives over no rows into 0. In UTF-8, a key "é" with the value
// "ab" counts 2 + 2 = 4 bytes, where a character count would say 3.
int64_t Store::PlayerDataBytes(int64_t playerId) {
    // Bytes, not characters: SQLite's LENGTH counts a blob's bytes, PostgreSQL has octet_length.
    auto query = db_.Prepare(db_.Kind() == Connection::Dialect::Postgres
                                 ? "SELECT COALESCE(SUM(octet_length(key) + octet_length(value)), 0) "
                                   "FROM player_data WHERE player_id = ?1"
                                 : "SELECT COALESCE(SUM(LENGTH(CAST(key AS BLOB)) + LENGTH(CAST(value AS "
                                   "BLOB))), 0) FROM player_data WHERE player_id = ?1");
    query.Bind(1, playerId).Step();
    return query.ColumnInt(0);
}

// An upsert: `excluded` names the row that could not be inserted, so an existing key takes the new
// value and time in place, and the number of keys doesn't grow.
void Store::PutPlayerData(int64_t playerId, std::string_view key, std::string_view value, int64_t nowMs) {
    auto query = db_.Prepare(
        "INSERT INTO player_data (player_id, key, value, updated_at) VALUES (?1, ?2, ?3, ?4) "
        "ON CONFLICT (player_id, key) DO UPDATE SET value = excluded.value, updated_at = "
        "excluded.updated_at");
    query.Bind(1, playerId).Bind(2, key).Bind(3, value).Bind(4, nowMs).Run();
}

namespace {

/// A PostgreSQL text array's literal of the keys (`which` 0) or values (1) of `data`: each element
/// quoted, with its quotes and backslashes escaped. It travels as a bound parameter.
std::string TextArray(const std::map<std::string, std::string>& data, int which) {
    // Keys `a"b` and `c` become `{"a\"b","c"}`, and an empty map becomes `{}`. Quoting each
    // element keeps commas, braces, empty strings and the word NULL as plain text.
    std::string literal = "{";
    for (const auto& entry : data) {
        const std::string& text = which == 0 ? entry.first : entry.second;
        // Only the opening brace makes the length 1. An empty first element still adds its two
        // quotes, so the comma before the second one is not lost.
        if (literal.size() > 1) {
            literal.push_back(',');
        }
        literal.push_back('"');
        for (char c : text) {
            if (c == '"' || c == '\\') {
                literal.push_back('\\');
            }
            literal.push_back(c);
        }
        literal.push_back('"');
    }
    literal.push_back('}');
    return literal;
}

}  // namespace

// Keys held, plus keys incoming, minus keys in both. A player holding a, b and c who is sent b and
// d ends with 3 + 2 - 1 = 4. Nothing is written, so the caller can test the total against a bound
// before calling PutPlayerData.
int64_t Store::CountPlayerDataWith(int64_t playerId, const std::map<std::string, std::string>& data) {
    if (db_.Kind() == Connection::Dialect::Postgres) {
        auto query = db_.Prepare(
            "SELECT COUNT(*) + ?2 - COUNT(*) FILTER (WHERE key = ANY(?3::text[])) FROM player_data "
            "WHERE player_id = ?1");
        query.Bind(1, playerId).Bind(2, static_cast<int64_t>(data.size())).Bind(3, TextArray(data, 0)).Step();
        return query.ColumnInt(0);
    }
    // In-process statements cost no round trip.
    int64_t total = CountPlayerData(playerId);
    // Adds just the keys the player lacks: in the same example the count starts at 3, b is found,
    // d is not, and the total is again 4.
    for (const auto& entry : data) {
        if (!PlayerDataValue(playerId, entry.first)) {
            ++total;
        }
    }
    return total;
}

void Store::PutPlayerData(int64_t playerId, const std::map<std::string, std::string>& data, int64_t nowMs) {
    // The two arrays are built by walking the same map, so position i holds a key in one and its
    // value in the other, and unnest pairs them into rows. ON CONFLICT cannot update one row twice
    // in a statement; the map's unique keys rule that out. Keep Run in the same chain, because the
    // array texts are temporaries that live only until the full expression ends.
    if (db_.Kind() == Connection::Dialect::Postgres) {
        db_.Prepare(
               "INSERT INTO player_data (player_id, key, value, updated_at) "
               "SELECT ?1::bigint, k, v, ?4::bigint FROM unnest(?2::text[], ?3::text[]) AS t(k, v) "
               "ON CONFLICT (player_id, key) DO UPDATE SET value = excluded.value, updated_at = "
               "excluded.updated_at")
            .Bind(1, playerId)
            .Bind(2, TextArray(data, 0))
            .Bind(3, TextArray(data, 1))
            .Bind(4, nowMs)
            .Run();
        return;
    }
    // One upsert per key, so a failure midway leaves the earlier keys written unless the caller's
    // transaction rolls them back.
    for (const auto& [key, value] : data) {
        PutPlayerData(playerId, key, value, nowMs);
    }
}

std::map<std::string, std::string> Store::LoadTitleData() {
    auto query = db_.Prepare("SELECT key, value FROM title_data");
    std::map<std::string, std::string> data;
    while (query.Step()) {
        data.emplace(query.ColumnText(0), query.ColumnText(1));
    }
    return data;
}

void Store::ReplaceTitleData(const std::map<std::string, std::string>& titleData) {
    // The table is empty between this and the inserts, so both belong in one transaction. An empty
    // map leaves no title data at all.
    db_.Prepare("DELETE FROM title_data").Run();
    for (const auto& [key, value] : titleData) {
        // The handle dies at the end of the statement, which resets the cached statement before
        // the next pass binds it again.
        db_.Prepare("INSERT INTO title_data (key, value) VALUES (?1, ?2)").Bind(1, key).Bind(2, value).Run();
    }
}

std::vector<CurrencyRule> Store::LoadCurrencies() {
    auto query =
        db_.Prepare("SELECT code, initial, recharge_seconds, recharge_max FROM currencies ORDER BY code");
    std::vector<CurrencyRule> rules;
    while (query.Step()) {
        CurrencyRule rule;
        rule.code = query.ColumnText(0);
        rule.initial = query.ColumnInt(1);
        // recharge_seconds decides for both columns: when it is NULL, recharge_max is not read
        // either and the rule keeps its default recharge fields.
        if (!query.ColumnIsNull(2)) {
            rule.rechargeSeconds = query.ColumnInt(2);
            rule.rechargeMax = query.ColumnInt(3);
        }
        rules.push_back(std::move(rule));
    }
    return rules;
}

void Store::ReplaceCurrencies(const std::vector<CurrencyRule>& rules) {
    db_.Prepare("DELETE FROM currencies").Run();
    for (const auto& rule : rules) {
        // The two recharge columns are written together or left out together, matching
        // LoadCurrencies, which takes a NULL recharge_seconds to mean that the currency doesn't
        // recharge.
        if (rule.Recharges()) {
            db_.Prepare(
                   "INSERT INTO currencies (code, initial, recharge_seconds, recharge_max) VALUES (?1, ?2, "
                   "?3, ?4)")
                .Bind(1, rule.code)
                .Bind(2, rule.initial)
                .Bind(3, rule.rechargeSeconds)
                .Bind(4, rule.rechargeMax)
                .Run();
        } else {
            db_.Prepare("INSERT INTO currencies (code, initial) VALUES (?1, ?2)")
                .Bind(1, rule.code)
                .Bind(2, rule.initial)
                .Run();
        }
    }
}

// The lookup uses the player and the id together, so the same operation id sent by two players
// names two separate operations.
std::optional<AppliedOperation> Store::FindAppliedOperation(int64_t playerId, std::string_view operationId) {
    auto query = db_.Prepare(
        "SELECT kind, answer, applied_ms FROM applied_operations WHERE player_id = ?1 AND operation_id = ?2");
    query.Bind(1, playerId).Bind(2, operationId);
    if (!query.Step()) {
        return std::nullopt;
    }
    return AppliedOperation{query.ColumnText(0), query.ColumnText(1), query.ColumnInt(2)};
}

// Belongs in the same transaction as the change it records. Committed apart, a failure between the
// two could leave a change with no record, and a repeat would apply it again.
void Store::InsertAppliedOperation(int64_t playerId, std::string_view operationId, std::string_view kind,
                                   std::string_view answer, int64_t nowMs) {
    db_.Prepare(
           "INSERT INTO applied_operations (player_id, operation_id, kind, answer, applied_ms) "
           "VALUES (?1, ?2, ?3, ?4, ?5)")
        .Bind(1, playerId)
        .Bind(2, operationId)
        .Bind(3, kind)
        .Bind(4, answer)
        .Bind(5, nowMs)
        .Run();
}

// No value means the player has no row for this currency, which differs from a stored balance of 0
// and tells the caller to use InsertBalance instead of UpdateBalance.
std::optional<StoredBalance> Store::FindBalance(int64_t playerId, std::string_view code) {
    auto query =
        db_.Prepare("SELECT balance, recharge_from FROM balances WHERE player_id = ?1 AND code = ?2");
    query.Bind(1, playerId).Bind(2, code);
    if (!query.Step()) {
        return std::nullopt;
    }
    return StoredBalance{query.ColumnInt(0), query.ColumnInt(1)};
}

void Store::InsertBalance(int64_t playerId, std::string_view code, const StoredBalance& balance) {
    db_.Prepare("INSERT INTO balances (player_id, code, balance, recharge_from) VALUES (?1, ?2, ?3, ?4)")
        .Bind(1, playerId)
        .Bind(2, code)
        .Bind(3, balance.balance)
        .Bind(4, balance.rechargeFromMs)
        .Run();
}

// Writes absolute values, not a difference, so the read they were computed from must be in the
// same write transaction or a change made in between is lost. Without an existing row it changes
// nothing and reports nothing.
void Store::UpdateBalance(int64_t playerId, std::string_view code, const StoredBalance& balance) {
    db_.Prepare("UPDATE balances SET balance = ?3, recharge_from = ?4 WHERE player_id = ?1 AND code = ?2")
        .Bind(1, playerId)
        .Bind(2, code)
        .Bind(3, balance.balance)
        .Bind(4, balance.rechargeFromMs)
        .Run();
}

// Adds the entry alone and leaves the balances table as it is. The caller writes the balance in
// the same transaction, or FindLedgerMismatches will list the pair.
void Store::AppendLedger(int64_t playerId, std::string_view code, int64_t change, int64_t balanceAfter,
                         std::string_view reason, int64_t atMs) {
    db_.Prepare(
           "INSERT INTO ledger (player_id, code, change, balance_after, reason, at) "
           "VALUES (?1, ?2, ?3, ?4, ?5, ?6)")
        .Bind(1, playerId)
        .Bind(2, code)
        .Bind(3, change)
        .Bind(4, balanceAfter)
        .Bind(5, reason)
        .Bind(6, atMs)
        .Run();
}

int64_t Store::LedgerSum(int64_t playerId, std::string_view code) {
    auto query =
        db_.Prepare("SELECT COALESCE(SUM(change), 0) FROM ledger WHERE player_id = ?1 AND code = ?2");
    query.Bind(1, playerId).Bind(2, code).Step();
    return query.ColumnInt(0);
}

// The first half compares each balance with its ledger sum: a balance of 70 with entries +100 and
// -20 is listed as 70 against 80. A balance without entries has a sum of 0, so it is listed unless
// it is 0 too. The second half lists ledger entries that have no balance row, with 0 as the
// balance, even when they add up to 0. No pair can be in both halves, so UNION ALL yields no
// duplicates.
std::vector<LedgerMismatch> Store::FindLedgerMismatches() {
    auto query = db_.Prepare(
        "SELECT player_id, code, balance, total FROM "
        "  (SELECT b.player_id, b.code, b.balance, "
        "     (SELECT COALESCE(SUM(l.change), 0) FROM ledger l WHERE l.player_id = b.player_id "
        "      AND l.code = b.code) AS total "
        "   FROM balances b) AS summed "
        "WHERE balance != total "
        "UNION ALL "
        "SELECT l.player_id, l.code, 0, SUM(l.change) FROM ledger l "
        "WHERE NOT EXISTS (SELECT 1 FROM balances b WHERE b.player_id = l.player_id AND b.code = l.code) "
        "GROUP BY l.player_id, l.code");
    std::vector<LedgerMismatch> mismatches;
    while (query.Step()) {
        mismatches.push_back(
            {query.ColumnInt(0), query.ColumnText(1), query.ColumnInt(2), query.ColumnInt(3)});
    }
    return mismatches;
}

// A new view starts unclaimed and without an outcome: `view.claimed` and `view.outcome` are not
// read here.
void Store::InsertAdvertView(const StoredAdvertView& view) {
    db_.Prepare(
           "INSERT INTO advert_views (view_id, player_id, card_id, format, unit, loaded_ms, claimed, kind, "
           "reward_code, reward_amount) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 0, ?7, ?8, ?9)")
        .Bind(1, view.viewId)
        .Bind(2, view.playerId)
        .Bind(3, view.cardId)
        .Bind(4, view.format)
        .Bind(5, view.unit)
        .Bind(6, view.loadedMs)
        .Bind(7, view.kind)
        .Bind(8, view.rewardCode)
        .Bind(9, view.rewardAmount)
        .Run();
}

std::optional<StoredAdvertView> Store::FindAdvertView(std::string_view viewId) {
    auto query = db_.Prepare(
        "SELECT view_id, player_id, card_id, format, unit, loaded_ms, outcome, claimed, kind, reward_code, "
        "reward_amount FROM advert_views WHERE view_id = ?1");
    query.Bind(1, viewId);
    if (!query.Step()) {
        return std::nullopt;
    }
    StoredAdvertView view;
    view.viewId = query.ColumnText(0);
    view.playerId = query.ColumnInt(1);
    view.cardId = query.ColumnText(2);
    view.format = query.ColumnText(3);
    view.unit = query.ColumnText(4);
    view.loadedMs = query.ColumnInt(5);
    // A NULL outcome reads as an empty string, so an empty `outcome` stands for a view with none
    // recorded yet.
    view.outcome = query.ColumnIsNull(6) ? std::string() : query.ColumnText(6);
    view.claimed = query.ColumnInt(7) != 0;
    view.kind = query.ColumnText(8);
    view.rewardCode = query.ColumnText(9);
    view.rewardAmount = query.ColumnInt(10);
    return view;
}

// Has no condition on an earlier outcome: a second call replaces both the outcome and its time. An
// unknown view changes nothing.
void Store::SetAdvertOutcome(std::string_view viewId, std::string_view outcome, int64_t nowMs) {
    db_.Prepare("UPDATE advert_views SET outcome = ?2, reported_ms = ?3 WHERE view_id = ?1")
        .Bind(1, viewId)
        .Bind(2, outcome)
        .Bind(3, nowMs)
        .Run();
}

// Doesn't tell whether the view was claimed before, so a caller that must act once checks
// `claimed` through FindAdvertView first, in the same transaction.
void Store::SetAdvertClaimed(std::string_view viewId) {
    db_.Prepare("UPDATE advert_views SET claimed = 1 WHERE view_id = ?1").Bind(1, viewId).Run();
}

namespace {

// Reads columns by position, so the SELECT lists in FindDay and FindOpenDay must keep the same
// nine columns in this order. The row must already have been reached with Step.
StoredDay ReadDay(const Statement& query) {
    StoredDay day;
    day.dayId = query.ColumnText(0);
    day.playerId = query.ColumnInt(1);
    day.startedMs = query.ColumnInt(2);
    day.boost = query.ColumnInt(3) != 0;
    // The seed is kept as the signed 64-bit integer of the same bits.
    day.seed = static_cast<uint64_t>(query.ColumnInt(4));
    day.levels = query.ColumnText(5);
    day.seq = query.ColumnInt(6);
    // Keeps a day with no checkpoint apart from one whose checkpoint is an empty text; `state` is
    // empty in both cases.
    day.hasState = !query.ColumnIsNull(7);
    day.state = day.hasState ? query.ColumnText(7) : std::string();
    day.status = query.ColumnText(8);
    return day;
}

}  // namespace

// The day starts open at seq 0 whatever `day.seq`, `day.status` and `day.state` hold, so its first
// checkpoint needs a seq of at least 1. The seed's cast keeps its bits: 18446744073709551615 is
// stored as -1, and ReadDay turns it back.
void Store::InsertDay(const StoredDay& day) {
    db_.Prepare(
           "INSERT INTO business_days (day_id, player_id, started_ms, boost, seed, levels, seq, status) "
           "VALUES (?1, ?2, ?3, ?4, ?5, ?6, 0, 'open')")
        .Bind(1, day.dayId)
        .Bind(2, day.playerId)
        .Bind(3, day.startedMs)
        .Bind(4, int64_t{day.boost ? 1 : 0})
        .Bind(5, static_cast<int64_t>(day.seed))
        .Bind(6, day.levels)
        .Run();
}

std::optional<StoredDay> Store::FindDay(std::string_view dayId) {
    auto query = db_.Prepare(
        "SELECT day_id, player_id, started_ms, boost, seed, levels, seq, state, status FROM business_days "
        "WHERE day_id = ?1");
    query.Bind(1, dayId);
    if (!query.Step()) {
        return std::nullopt;
    }
    return ReadDay(query);
}

std::optional<StoredDay> Store::FindOpenDay(int64_t playerId) {
    auto query = db_.Prepare(
        "SELECT day_id, player_id, started_ms, boost, seed, levels, seq, state, status FROM business_days "
        "WHERE player_id = ?1 AND status = 'open'");
    query.Bind(1, playerId);
    // One step is enough, as a player has at most one open day.
    if (!query.Step()) {
        return std::nullopt;
    }
    return ReadDay(query);
}

// Ownership, open status and order are all tested inside the UPDATE, so a late or repeated
// checkpoint cannot overwrite a newer one. With 5 stored, 4 and 5 are refused and 7 is accepted,
// gaps being allowed. False doesn't say which condition failed.
bool Store::CheckpointDay(std::string_view dayId, int64_t playerId, int64_t seq, std::string_view state) {
    db_.Prepare(
           "UPDATE business_days SET seq = ?3, state = ?4 "
           "WHERE day_id = ?1 AND player_id = ?2 AND status = 'open' AND seq < ?3")
        .Bind(1, dayId)
        .Bind(2, playerId)
        .Bind(3, seq)
        .Bind(4, state)
        .Run();
    return db_.Changes() == 1;
}

// The condition on 'open' makes the first close final: a later call keeps the earlier status and
// time, without reporting it. Once closed, the day is no longer found by FindOpenDay and takes no
// more checkpoints.
void Store::CloseDay(std::string_view dayId, std::string_view status, int64_t nowMs) {
    db_.Prepare("UPDATE business_days SET status = ?2, closed_ms = ?3 WHERE day_id = ?1 AND status = 'open'")
        .Bind(1, dayId)
        .Bind(2, status)
        .Bind(3, nowMs)
        .Run();
}

}  // namespace service
