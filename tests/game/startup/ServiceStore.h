#pragma once

// Test-only changes to the in-process service's store beside the running game: currency granted as
// an operator would (the player protocol mints none) and the player's economy state set to what
// the game's record holds (the game no longer writes it).

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/files/Paths.h"
#include "game/backend/BackendSettings.h"
#include "game/state/GameData.h"
#include "service/store/Connection.h"
#include "tests/service/StoreHelpers.h"

namespace gametest {

/// The database of a service the test runs itself (behind HTTP); empty for the in-process one.
inline std::string& ServerDatabase() {
    static std::string path;
    return path;
}

inline std::string ServiceDatabase() {
    if (!ServerDatabase().empty()) {
        return ServerDatabase();
    }
    const auto& path = BackendSettings::Current().databasePath;
    return (path.empty() ? engine::Paths::DataDir() / "backend.sqlite" : path).string();
}

inline int64_t ServiceNowMs() {
    if (BackendSettings::Current().clock) {
        return BackendSettings::Current().clock->Now().count();
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

/// The game's player on the service (the tests' data directories hold one account).
inline int64_t ServicePlayer() {
    auto db = service::OpenConnection(ServiceDatabase(), service::Connection::Access::ReadOnly);
    auto query = db->Prepare("SELECT MAX(id) FROM players");
    EXPECT_TRUE(query.Step());
    return query.ColumnInt(0);
}

/// Gold, gems or fire gas straight into the service's store; the wallet learns it at the next
/// balance read.
inline void GrantOnService(const std::string& code, int64_t amount) {
    auto granted =
        service::testing::GrantCurrency(ServiceDatabase(), ServicePlayer(), code, amount, ServiceNowMs());
    ASSERT_TRUE(granted.ok) << granted.error.Report();
}

/// The service's state of the player set to what `record` holds: levels, counters, flags, the
/// attendance day.
inline void PushRecordToService(const GameData& record) {
    service::testing::EditState(ServiceDatabase(), ServicePlayer(), ServiceNowMs(),
                                [&](service::PlayerState& s) {
                                    for (const auto& [skill, level] : record.repairSkillDict) {
                                        s.levels[skill] = level;
                                    }
                                    s.freeGoldLeft = record.freeGoldCount_AD;
                                    s.freeGemLeft = record.freeGemCount_AD;
                                    s.tradeGoldLeft = record.gasChargeCount_Gold;
                                    s.tradeGemLeft = record.gasChargeCount_Gem;
                                    s.tradeAdvertLeft = record.gasChargeCount_AD;
                                    s.dailyBoxTaken = record.delay_daily_check;
                                    s.attendanceTaken = record.attendance_check;
                                    s.attendanceDay = record.attendance_count;
                                });
}

}  // namespace gametest

namespace gametest {

/// A player-data value put straight into the store, as an earlier build's client wrote it.
inline void PutInStore(const std::string& key, const std::string& value) {
    auto db = service::OpenConnection(ServiceDatabase(), service::Connection::Access::ReadWrite);
    service::Store(*db).PutPlayerData(ServicePlayer(), key, value, ServiceNowMs());
}

/// A player-data value as the store holds it (not as the service renders it).
inline std::string StoredValue(const std::string& key) {
    auto db = service::OpenConnection(ServiceDatabase(), service::Connection::Access::ReadOnly);
    return service::Store(*db).PlayerDataValue(ServicePlayer(), key).value_or("");
}

}  // namespace gametest
