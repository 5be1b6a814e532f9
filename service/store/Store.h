#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "service/store/Connection.h"
#include "service/store/StoreRecords.h"
#include "service/util/Digest.h"

namespace service {

/// The service's tables, one typed call per query, on one connection of either engine. Callers own
/// transactions: the write queue wraps every change in one. Times are milliseconds since the Unix
/// epoch.
class Store {
public:
    explicit Store(Connection& db) : db_(db) {}

    Connection& Db() { return db_; }

    std::optional<int64_t> FindPlayer(std::string_view customId);
    int64_t CreatePlayer(std::string_view customId, int64_t nowMs);
    /// The hex SHA-256 of the player's secret; empty for an account that has none yet.
    std::string PlayerSecretHash(int64_t playerId);
    /// Sets the player's secret when it has none; false (nothing changed) when it already has one.
    bool SetPlayerSecretHash(int64_t playerId, std::string_view secretHashHex);

    void InsertSession(const Digest& ticketHash, int64_t playerId, int64_t nowMs, int64_t expiresMs);
    /// The player of an unexpired session.
    std::optional<int64_t> FindSessionPlayer(const Digest& ticketHash, int64_t nowMs);
    /// Ends one session (a logout); false when there was none under this hash.
    bool DeleteSession(const Digest& ticketHash);
    /// Deletes at most `limit` expired sessions of any player; returns how many went.
    int64_t DeleteExpiredSessions(int64_t nowMs, int64_t limit);
    /// Ends the player's expired sessions and all but the newest `maxSessions`; `keep` (the session
    /// just issued) always stays.
    void TrimSessions(int64_t playerId, const Digest& keep, int64_t maxSessions, int64_t nowMs);

    std::map<std::string, std::string> AllPlayerData(int64_t playerId);
    std::optional<std::string> PlayerDataValue(int64_t playerId, std::string_view key);
    int64_t CountPlayerData(int64_t playerId);
    /// The bytes of every key and value the player holds.
    int64_t PlayerDataBytes(int64_t playerId);
    void PutPlayerData(int64_t playerId, std::string_view key, std::string_view value, int64_t nowMs);
    /// How many keys the player holds once every key of `data` is written.
    int64_t CountPlayerDataWith(int64_t playerId, const std::map<std::string, std::string>& data);
    /// Writes every key of `data` (on PostgreSQL in one statement).
    void PutPlayerData(int64_t playerId, const std::map<std::string, std::string>& data, int64_t nowMs);

    std::map<std::string, std::string> LoadTitleData();
    void ReplaceTitleData(const std::map<std::string, std::string>& titleData);
    std::vector<CurrencyRule> LoadCurrencies();
    void ReplaceCurrencies(const std::vector<CurrencyRule>& rules);

    /// The operation `operationId` of the player, when it has been applied (id-named calls answer a
    /// repeat with its stored answer and change nothing).
    std::optional<AppliedOperation> FindAppliedOperation(int64_t playerId, std::string_view operationId);
    void InsertAppliedOperation(int64_t playerId, std::string_view operationId, std::string_view kind,
                                std::string_view answer, int64_t nowMs);

    std::optional<StoredBalance> FindBalance(int64_t playerId, std::string_view code);
    void InsertBalance(int64_t playerId, std::string_view code, const StoredBalance& balance);
    void UpdateBalance(int64_t playerId, std::string_view code, const StoredBalance& balance);
    void AppendLedger(int64_t playerId, std::string_view code, int64_t change, int64_t balanceAfter,
                      std::string_view reason, int64_t atMs);
    int64_t LedgerSum(int64_t playerId, std::string_view code);
    /// Every balance that is not the sum of its ledger entries.
    std::vector<LedgerMismatch> FindLedgerMismatches();

    void InsertAdvertView(const StoredAdvertView& view);
    std::optional<StoredAdvertView> FindAdvertView(std::string_view viewId);
    void SetAdvertOutcome(std::string_view viewId, std::string_view outcome, int64_t nowMs);
    void SetAdvertClaimed(std::string_view viewId);

    // Business days: at most one open per player (a unique index holds it).
    void InsertDay(const StoredDay& day);
    std::optional<StoredDay> FindDay(std::string_view dayId);
    std::optional<StoredDay> FindOpenDay(int64_t playerId);
    /// Stores `state` as the checkpoint `seq` of the player's open day `dayId` when `seq` is above
    /// the stored one; true when it was stored.
    bool CheckpointDay(std::string_view dayId, int64_t playerId, int64_t seq, std::string_view state);
    /// Closes an open day as "settled" or "abandoned".
    void CloseDay(std::string_view dayId, std::string_view status, int64_t nowMs);

private:
    Connection& db_;
};

}  // namespace service
