#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "service/store/Connection.h"

namespace service {

/// An account as the operator sees it.
struct StoredPlayer {
    int64_t id = 0;
    std::string customId;
    int64_t createdMs = 0;
};

/// The queries of the operator's tools: whole rows of one player, as JSON for the answers and the
/// export, and the removal of everything a player left in the store. On one connection of either
/// engine; the caller owns the transaction.
class StoreAdmin {
public:
    explicit StoreAdmin(Connection& db) : db_(db) {}

    std::optional<StoredPlayer> FindPlayerById(int64_t playerId);
    int64_t CountSessions(int64_t playerId);
    /// Ends every session of the player; returns how many there were.
    int64_t DeleteSessions(int64_t playerId);

    /// Each balance: code, balance, rechargeFromMs.
    nlohmann::json Balances(int64_t playerId);
    /// The newest `limit` ledger rows, oldest first: id, code, change, balanceAfter, reason, atMs.
    nlohmann::json Ledger(int64_t playerId, int64_t limit);
    /// Every business day, oldest first (with its checkpoint when `withState`).
    nlohmann::json Days(int64_t playerId, bool withState);
    /// The stored economy state as its columns, or null when the player has none yet.
    nlohmann::json State(int64_t playerId);
    nlohmann::json PlayerData(int64_t playerId);
    nlohmann::json Operations(int64_t playerId);
    nlohmann::json AdvertViews(int64_t playerId);

    /// Deletes the player's rows from every table, the account last; returns the rows deleted.
    int64_t DeletePlayer(int64_t playerId);

private:
    Connection& db_;
};

}  // namespace service
