#include "service/store/StoreAdmin.h"

namespace service {

using nlohmann::json;

namespace {

json IntOrNull(const Statement& row, int column) {
    return row.ColumnIsNull(column) ? json(nullptr) : json(row.ColumnInt(column));
}

json TextOrNull(const Statement& row, int column) {
    return row.ColumnIsNull(column) ? json(nullptr) : json(row.ColumnText(column));
}

}  // namespace

std::optional<StoredPlayer> StoreAdmin::FindPlayerById(int64_t playerId) {
    auto query = db_.Prepare("SELECT custom_id, created_at FROM players WHERE id = ?1");
    query.Bind(1, playerId);
    if (!query.Step()) {
        return std::nullopt;
    }
    return StoredPlayer{playerId, query.ColumnText(0), query.ColumnInt(1)};
}

int64_t StoreAdmin::CountSessions(int64_t playerId) {
    auto query = db_.Prepare("SELECT COUNT(*) FROM sessions WHERE player_id = ?1");
    query.Bind(1, playerId);
    return query.Step() ? query.ColumnInt(0) : 0;
}

int64_t StoreAdmin::DeleteSessions(int64_t playerId) {
    db_.Prepare("DELETE FROM sessions WHERE player_id = ?1").Bind(1, playerId).Run();
    return db_.Changes();
}

json StoreAdmin::Balances(int64_t playerId) {
    auto query =
        db_.Prepare("SELECT code, balance, recharge_from FROM balances WHERE player_id = ?1 ORDER BY code");
    query.Bind(1, playerId);
    json rows = json::array();
    while (query.Step()) {
        rows.push_back({{"code", query.ColumnText(0)},
                        {"balance", query.ColumnInt(1)},
                        {"rechargeFromMs", query.ColumnInt(2)}});
    }
    return rows;
}

json StoreAdmin::Ledger(int64_t playerId, int64_t limit) {
    auto query = db_.Prepare(
        "SELECT id, code, change, balance_after, reason, at FROM "
        "  (SELECT id, code, change, balance_after, reason, at FROM ledger WHERE player_id = ?1 "
        "   ORDER BY id DESC LIMIT ?2) AS newest "
        "ORDER BY id");
    query.Bind(1, playerId).Bind(2, limit);
    json rows = json::array();
    while (query.Step()) {
        rows.push_back({{"id", query.ColumnInt(0)},
                        {"code", query.ColumnText(1)},
                        {"change", query.ColumnInt(2)},
                        {"balanceAfter", query.ColumnInt(3)},
                        {"reason", query.ColumnText(4)},
                        {"atMs", query.ColumnInt(5)}});
    }
    return rows;
}

json StoreAdmin::Days(int64_t playerId, bool withState) {
    auto query = db_.Prepare(
        "SELECT day_id, started_ms, boost, seed, levels, seq, state, status, closed_ms FROM business_days "
        "WHERE player_id = ?1 ORDER BY started_ms, day_id");
    query.Bind(1, playerId);
    json rows = json::array();
    while (query.Step()) {
        json day = {{"dayId", query.ColumnText(0)},     {"startedMs", query.ColumnInt(1)},
                    {"boost", query.ColumnInt(2) != 0}, {"seed", query.ColumnInt(3)},
                    {"levels", query.ColumnText(4)},    {"seq", query.ColumnInt(5)},
                    {"status", query.ColumnText(7)},    {"closedMs", IntOrNull(query, 8)}};
        if (withState) {
            day["state"] = TextOrNull(query, 6);
        }
        rows.push_back(std::move(day));
    }
    return rows;
}

json StoreAdmin::State(int64_t playerId) {
    auto query = db_.Prepare(
        "SELECT levels, day_year, day_month, day_day, rolled_ms, free_gold_left, free_gem_left, "
        "trade_gold_left, trade_gem_left, trade_advert_left, receipt_ends_ms, refresh_ends_ms, "
        "burngold_ends_ms, firegas_ends_ms, burngem_ends_ms, daily_box_taken, attendance_taken, "
        "attendance_day, updated_ms FROM player_state WHERE player_id = ?1");
    query.Bind(1, playerId);
    if (!query.Step()) {
        return nullptr;
    }
    static constexpr const char* kNames[] = {
        "dayYear",         "dayMonth",       "dayDay",        "rolledMs",        "freeGoldLeft",
        "freeGemLeft",     "tradeGoldLeft",  "tradeGemLeft",  "tradeAdvertLeft", "receiptEndsMs",
        "refreshEndsMs",   "burngoldEndsMs", "firegasEndsMs", "burngemEndsMs",   "dailyBoxTaken",
        "attendanceTaken", "attendanceDay",  "updatedMs"};
    json state = {{"levels", query.ColumnText(0)}};
    int column = 1;
    for (const char* name : kNames) {
        state[name] = query.ColumnInt(column++);
    }
    return state;
}

json StoreAdmin::PlayerData(int64_t playerId) {
    auto query =
        db_.Prepare("SELECT key, value, updated_at FROM player_data WHERE player_id = ?1 ORDER BY key");
    query.Bind(1, playerId);
    json data = json::object();
    while (query.Step()) {
        data[query.ColumnText(0)] = {{"value", query.ColumnText(1)}, {"updatedMs", query.ColumnInt(2)}};
    }
    return data;
}

json StoreAdmin::Operations(int64_t playerId) {
    auto query = db_.Prepare(
        "SELECT operation_id, kind, answer, applied_ms FROM applied_operations WHERE player_id = ?1 "
        "ORDER BY applied_ms, operation_id");
    query.Bind(1, playerId);
    json rows = json::array();
    while (query.Step()) {
        rows.push_back({{"operationId", query.ColumnText(0)},
                        {"kind", query.ColumnText(1)},
                        {"answer", query.ColumnText(2)},
                        {"appliedMs", query.ColumnInt(3)}});
    }
    return rows;
}

json StoreAdmin::AdvertViews(int64_t playerId) {
    auto query = db_.Prepare(
        "SELECT view_id, card_id, format, unit, loaded_ms, outcome, reported_ms, claimed, kind, reward_code, "
        "reward_amount FROM advert_views WHERE player_id = ?1 ORDER BY loaded_ms, view_id");
    query.Bind(1, playerId);
    json rows = json::array();
    while (query.Step()) {
        rows.push_back({{"viewId", query.ColumnText(0)},
                        {"cardId", query.ColumnText(1)},
                        {"format", query.ColumnText(2)},
                        {"unit", query.ColumnText(3)},
                        {"loadedMs", query.ColumnInt(4)},
                        {"outcome", TextOrNull(query, 5)},
                        {"reportedMs", IntOrNull(query, 6)},
                        {"claimed", query.ColumnInt(7) != 0},
                        {"kind", query.ColumnText(8)},
                        {"rewardCode", query.ColumnText(9)},
                        {"rewardAmount", query.ColumnInt(10)}});
    }
    return rows;
}

int64_t StoreAdmin::DeletePlayer(int64_t playerId) {
    // Every table that names a player, the rows that refer to the account before the account.
    static constexpr const char* kDeletes[] = {
        "DELETE FROM sessions WHERE player_id = ?1",
        "DELETE FROM player_data WHERE player_id = ?1",
        "DELETE FROM balances WHERE player_id = ?1",
        "DELETE FROM ledger WHERE player_id = ?1",
        "DELETE FROM applied_operations WHERE player_id = ?1",
        "DELETE FROM advert_views WHERE player_id = ?1",
        "DELETE FROM player_state WHERE player_id = ?1",
        "DELETE FROM business_days WHERE player_id = ?1",
        "DELETE FROM players WHERE id = ?1",
    };
    int64_t deleted = 0;
    for (const char* sql : kDeletes) {
        db_.Prepare(sql).Bind(1, playerId).Run();
        deleted += db_.Changes();
    }
    return deleted;
}

}  // namespace service
