// What only the PostgreSQL store has to get right: its own schema version, its column types, and
// connections that go away under it. Runs in the service/store-postgres run.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>

#include "service/store/Connection.h"
#include "service/store/Migrations.h"
#include "service/store/ReadPool.h"
#include "service/store/Store.h"
#include "service/store/StoreError.h"
#include "service/store/WriteQueue.h"
#include "tests/service/ServiceTestSupport.h"

namespace service {
namespace {

class PostgresStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!db_.Postgres()) {
            GTEST_SKIP() << "needs PostgreSQL (the service/store-postgres run)";
        }
    }

    std::unique_ptr<Connection> Open() {
        return OpenConnection(db_.Location(), Connection::Access::ReadWrite);
    }

    int64_t Version(Connection& db) {
        auto query = db.Prepare("SELECT version FROM schema_version");
        EXPECT_TRUE(query.Step());
        return query.ColumnInt(0);
    }

    testing::ScratchDir dir_;
    testing::TestDatabase db_{dir_.Path()};
};

TEST_F(PostgresStoreTest, MigrationsMakeTheSchemaOnceAndRefuseANewerOne) {
    {
        auto db = Open();
        Migrations::Apply(*db);
        EXPECT_EQ(Version(*db), Migrations::LatestVersion());
        Store(*db).CreatePlayer("alice", 1);
    }
    auto db = Open();
    Migrations::Apply(*db);
    EXPECT_EQ(Version(*db), Migrations::LatestVersion());
    EXPECT_TRUE(Store(*db).FindPlayer("alice"));

    db->Execute("UPDATE schema_version SET version = 999");
    try {
        Migrations::Apply(*db);
        ADD_FAILURE() << "a schema from a newer build was written to";
    } catch (const StoreError& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("newer than this build"));
    }
    EXPECT_EQ(Version(*db), 999);
}

// Millisecond times past 32 bits, ticket hashes with every byte value (a zero byte included), Korean
// text and the ledger audit's query all come back as they went in.
TEST_F(PostgresStoreTest, ValuesKeepTheirTypes) {
    auto db = Open();
    Migrations::Apply(*db);
    Store store(*db);
    constexpr int64_t kNow = 1'767'000'000'000;  // 2025, in milliseconds
    int64_t player = store.CreatePlayer("kim", kNow);
    EXPECT_EQ(store.FindPlayer("kim"), player);

    Digest hash{};
    for (size_t i = 0; i < hash.size(); ++i) {
        hash[i] = static_cast<unsigned char>(i * 37);  // 0x00 first, 0xff-ish bytes later
    }
    Digest other = hash;
    other[31] ^= 1;
    store.InsertSession(hash, player, kNow, kNow + 1000);
    EXPECT_EQ(store.FindSessionPlayer(hash, kNow), player);
    EXPECT_FALSE(store.FindSessionPlayer(other, kNow));
    EXPECT_FALSE(store.FindSessionPlayer(hash, kNow + 1000));

    store.PutPlayerData(player, "Guest_0", "손님,붕어빵 {0}개 주세요", kNow);
    EXPECT_EQ(store.PlayerDataValue(player, "Guest_0"), "손님,붕어빵 {0}개 주세요");
    EXPECT_THROW(store.PutPlayerData(player, "nul", std::string("a\0b", 3), kNow), StoreError);

    store.InsertBalance(player, "BG", StoredBalance{2'147'483'647, kNow});
    store.AppendLedger(player, "BG", 2'147'483'647, 2'147'483'647, "initial", kNow);
    EXPECT_TRUE(store.FindLedgerMismatches().empty());
    store.UpdateBalance(player, "BG", StoredBalance{5, kNow});
    auto mismatches = store.FindLedgerMismatches();
    ASSERT_EQ(mismatches.size(), 1u);
    EXPECT_EQ(mismatches[0].balance, 5);
    EXPECT_EQ(mismatches[0].ledgerSum, 2'147'483'647);
}

// The database server drops the store's connections (a restart, a failover, a firewall ending idle
// connections): the next write and the next read open new ones, and the caller sees no error.
TEST_F(PostgresStoreTest, ConnectionsCutByTheServerAreOpenedAgain) {
    {
        auto db = Open();
        Migrations::Apply(*db);
    }
    WriteQueue writer(db_.Location());
    ReadPool readers(db_.Location());
    auto put = [&](const std::string& value) {
        return writer.Run([&](Store& store) {
            int64_t player = store.FindPlayer("p").value_or(0);
            if (player == 0) {
                player = store.CreatePlayer("p", 0);
            }
            store.PutPlayerData(player, "n", value, 0);
            return true;
        });
    };
    auto read = [&] {
        auto reader = readers.Acquire();
        return reader->PlayerDataValue(reader->FindPlayer("p").value_or(0), "n");
    };
    // Ends every connection of this test's store on the server side.
    auto cut = [&] {
        OpenConnection(db_.Server(), Connection::Access::ReadWrite)
            ->Execute(("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = '" +
                       db_.Schema() + "'")
                          .c_str());
    };
    ASSERT_FALSE(put("1"));
    ASSERT_EQ(read(), "1");

    for (const char* value : {"2", "3"}) {
        cut();
        EXPECT_EQ(put(value), std::nullopt);
        EXPECT_EQ(read(), value);
    }
    // A player's job begins with that player's row lock, sent together with its BEGIN.
    const int64_t player = readers.Acquire()->FindPlayer("p").value_or(0);
    auto putAsPlayer = [&](const std::string& value) {
        return writer.Run(WriteQueue::Player{player}, [&](Store& store) {
            store.PutPlayerData(player, "n", value, 0);
            return true;
        });
    };
    for (const char* value : {"4", "5"}) {
        cut();
        EXPECT_EQ(putAsPlayer(value), std::nullopt);
        EXPECT_EQ(read(), value);
    }
    // A statement the connection had not run before it was cut.
    cut();
    auto reader = readers.Acquire();
    auto players = reader->Db().Prepare("SELECT COUNT(*) FROM players");
    ASSERT_TRUE(players.Step());
    EXPECT_EQ(players.ColumnInt(0), 1);
}

}  // namespace
}  // namespace service
