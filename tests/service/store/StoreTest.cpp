#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <future>
#include <map>
#include <thread>
#include <vector>

#include "service/store/Database.h"
#include "service/store/Migrations.h"
#include "service/store/ReadPool.h"
#include "service/store/Store.h"
#include "service/store/StoreError.h"
#include "service/store/WalSync.h"
#include "service/store/WriteQueue.h"
#include "tests/service/ServiceTestSupport.h"

namespace service {
namespace {

int64_t UserVersion(Database& db) {
    auto query = db.Prepare("PRAGMA user_version");
    query.Step();
    return query.ColumnInt(0);
}

TEST(MigrationsTest, NewFileGetsTheLatestSchemaAndReopeningChangesNothing) {
    testing::ScratchDir dir;
    {
        // The inner scope closes this connection before the file is opened again, so the second
        // half sees only what was stored in the file.
        Database db(dir / "a.sqlite", Database::Access::ReadWrite);
        Migrations::Apply(db);
        EXPECT_EQ(UserVersion(db), Migrations::LatestVersion());
        Store store(db);
        store.CreatePlayer("alice", 1);
    }
    Database db(dir / "a.sqlite", Database::Access::ReadWrite);
    // Applying to an up-to-date file has to leave it alone: if the tables were built afresh, alice
    // would be gone below.
    Migrations::Apply(db);
    EXPECT_EQ(UserVersion(db), Migrations::LatestVersion());
    EXPECT_TRUE(Store(db).FindPlayer("alice"));
}

TEST(MigrationsTest, FileFromANewerBuildIsRefusedAndLeftAlone) {
    testing::ScratchDir dir;
    {
        Database db(dir / "a.sqlite", Database::Access::ReadWrite);
        // Nothing but the version number is set, so a players table found later could only have
        // come from Apply.
        db.Execute("PRAGMA user_version=999");
    }
    Database db(dir / "a.sqlite", Database::Access::ReadWrite);
    EXPECT_THROW(Migrations::Apply(db), StoreError);
    EXPECT_EQ(UserVersion(db), 999);
    // Preparing a statement on a missing table fails, so this throw shows that Apply stopped
    // before creating anything.
    EXPECT_THROW(db.Prepare("SELECT 1 FROM players"), StoreError);
}

// On SQLite, and on PostgreSQL in the second run.
class WriteQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto db = Open(Connection::Access::ReadWrite);
        Migrations::Apply(*db);
        Store store(*db);
        playerId_ = store.CreatePlayer("p", 0);
    }

    std::unique_ptr<Connection> Open(Connection::Access access) {
        return OpenConnection(db_.Location(), access);
    }

    testing::ScratchDir dir_;
    // Built from dir_, so it must stay declared after it: members are constructed in declaration
    // order and destroyed in reverse.
    testing::TestDatabase db_{dir_.Path()};
    int64_t playerId_ = 0;
};

// Many writers at once land in shared transactions; each job's own outcome decides what of it is kept:
// kept jobs are all there, refused and failing jobs leave nothing, whatever batch they shared.
TEST_F(WriteQueueTest, EachJobKeepsOrLosesOnlyItsOwnChanges) {
    enum class Kind { Keep, Refuse, Fail };
    constexpr int kThreads = 8;
    constexpr int kJobsPerThread = 60;
    // The outer vectors get their full size before the threads start, and each thread appends only
    // to its own inner vector, so no lock is needed.
    std::vector<std::vector<Kind>> kinds(kThreads);
    std::vector<std::vector<bool>> errors(kThreads);
    {
        WriteQueue queue(db_.Location());
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                for (int j = 0; j < kJobsPerThread; ++j) {
                    // The kinds rotate and each thread starts one further on: thread 0 begins with
                    // Keep, thread 1 with Refuse, thread 2 with Fail. Jobs arriving together are
                    // therefore mixed, with 160 of each kind among the 480.
                    Kind kind = static_cast<Kind>((t + j) % 3);
                    std::string key = "k" + std::to_string(t) + "_" + std::to_string(j);
                    auto error = queue.Run([&](Store& store) {
                        // Every kind writes first, so a refused or failing job has a change that
                        // must be undone.
                        store.PutPlayerData(playerId_, key, "v", 0);
                        if (kind == Kind::Fail) {
                            // A negative balance breaks a CHECK constraint: the store throws.
                            store.InsertBalance(playerId_, key.substr(0, 2), StoredBalance{-1, 0});
                        }
                        return kind == Kind::Keep;
                    });
                    kinds[t].push_back(kind);
                    errors[t].push_back(error.has_value());
                }
            });
        }
        // The threads use the queue by reference, so they are joined before its scope ends.
        for (auto& thread : threads) {
            thread.join();
        }
    }

    auto db = Open(Connection::Access::ReadOnly);
    Store store(*db);
    auto data = store.AllPlayerData(playerId_);
    for (int t = 0; t < kThreads; ++t) {
        for (int j = 0; j < kJobsPerThread; ++j) {
            std::string key = "k" + std::to_string(t) + "_" + std::to_string(j);
            EXPECT_EQ(data.count(key) == 1, kinds[t][j] == Kind::Keep) << key;
            // Refusing is not an error: a job that returns false loses its changes, yet Run
            // reports nothing.
            EXPECT_EQ(errors[t][j], kinds[t][j] == Kind::Fail) << key;
        }
    }
    // Failing jobs of thread 0 tried a balance named by the first two characters of their key,
    // "k0" for "k0_2".
    EXPECT_FALSE(store.FindBalance(playerId_, "k0"));
}

TEST_F(WriteQueueTest, AnAcknowledgedWriteIsVisibleToANewConnectionAtOnce) {
    WriteQueue queue(db_.Location());
    for (int i = 0; i < 20; ++i) {
        std::string value = std::to_string(i);
        ASSERT_FALSE(queue.Run([&](Store& store) {
            store.PutPlayerData(playerId_, "n", value, 0);
            return true;
        }));
        auto reader = Open(Connection::Access::ReadOnly);
        EXPECT_EQ(Store(*reader).PlayerDataValue(playerId_, "n"), value);
    }
}

// Servers on one database, each with its own writers, change the same players' rows at once by reading
// a balance and writing it back one higher: every job of a player waits for the others' commits, so
// no increment is lost and none is refused.
TEST_F(WriteQueueTest, WritersOfSeveralServersNeverLoseAPlayersUpdate) {
    constexpr int kServers = 3;
    constexpr int kPlayers = 4;
    constexpr int kThreadsPerServer = 8;
    constexpr int kJobsPerThread = 40;
    std::vector<int64_t> players = {playerId_};
    {
        auto db = Open(Connection::Access::ReadWrite);
        Store store(*db);
        for (int p = 1; p < kPlayers; ++p) {
            players.push_back(store.CreatePlayer("p" + std::to_string(p), 0));
        }
        for (int64_t player : players) {
            store.InsertBalance(player, "BG", StoredBalance{0, 0});
        }
    }
    std::atomic<int> failures{0};
    {
        std::vector<std::unique_ptr<WriteQueue>> servers;
        for (int s = 0; s < kServers; ++s) {
            servers.push_back(std::make_unique<WriteQueue>(db_.Location(), 256, 4));
        }
        std::vector<std::thread> threads;
        for (int s = 0; s < kServers; ++s) {
            for (int t = 0; t < kThreadsPerServer; ++t) {
                threads.emplace_back([&, s, t] {
                    for (int j = 0; j < kJobsPerThread; ++j) {
                        int64_t player = players[static_cast<size_t>(t + j) % players.size()];
                        auto error = servers[s]->Run(WriteQueue::Player{player}, [&](Store& store) {
                            auto balance = store.FindBalance(player, "BG");
                            store.UpdateBalance(player, "BG", StoredBalance{balance->balance + 1, 0});
                            return true;
                        });
                        if (error) {
                            ++failures;
                            ADD_FAILURE() << *error;
                        }
                    }
                });
            }
        }
        for (auto& thread : threads) {
            thread.join();
        }
    }
    EXPECT_EQ(failures, 0);
    auto db = Open(Connection::Access::ReadOnly);
    Store store(*db);
    constexpr int kJobsPerPlayer = kServers * kThreadsPerServer * kJobsPerThread / kPlayers;
    for (int64_t player : players) {
        EXPECT_EQ(store.FindBalance(player, "BG")->balance, kJobsPerPlayer) << "player " << player;
    }
}

// Commits leave the copying of the log into the database to a checkpoint of its own, which must
// still happen while the writer stays open: the database file takes the pages written.
TEST_F(WriteQueueTest, TheLogIsCopiedIntoTheDatabaseWhileTheWriterRuns) {
    if (db_.Postgres()) {
        GTEST_SKIP() << "the write-ahead log file is SQLite's";
    }
    const std::filesystem::path file = db_.Location();
    const auto before = std::filesystem::file_size(file);
    WriteQueue queue(db_.Location());
    const std::string value(100 * 1024, 'v');
    constexpr int kValues = 60;  // about 6 MB, past the pages that start a checkpoint
    for (int i = 0; i < kValues; ++i) {
        ASSERT_FALSE(queue.Run(WriteQueue::Player{playerId_}, [&](Store& store) {
            store.PutPlayerData(playerId_, "k" + std::to_string(i), value, 0);
            return true;
        }));
    }
    // The checkpoint runs beside the writer; give it a moment to finish.
    const auto copied = before + 3 * 1024 * 1024;
    for (int wait = 0; wait < 1000 && std::filesystem::file_size(file) < copied; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GE(std::filesystem::file_size(file), copied);
    auto reader = Open(Connection::Access::ReadOnly);
    EXPECT_EQ(Store(*reader).CountPlayerData(playerId_), kValues);
}

// An update's keys go in together (one statement on PostgreSQL, as a text array): quotes,
// backslashes, braces, commas, spaces, NULL-looking and Korean text come back as they went in, and
// only keys not held yet count towards the player's keys.
TEST_F(WriteQueueTest, KeysWrittenTogetherKeepEveryCharacterAndCountOnce) {
    auto db = Open(Connection::Access::ReadWrite);
    Store store(*db);
    store.PutPlayerData(playerId_, "held", "old", 0);
    const std::map<std::string, std::string> data = {
        {"held", "new"},
        {"quote\"key", "say \"hi\""},
        {"back\\slash", "C:\\dir\\"},
        {"{braces}", "{\"a\":[1,2]}"},
        {"comma,key", "a, b ,c"},
        {"NULL", "NULL"},
        {"empty", ""},
        {"한글", "붕어빵 {0}개"},
    };
    EXPECT_EQ(store.CountPlayerDataWith(playerId_, data), static_cast<int64_t>(data.size()));
    store.PutPlayerData(playerId_, data, 5);
    EXPECT_EQ(store.AllPlayerData(playerId_), data);
    EXPECT_EQ(store.CountPlayerDataWith(playerId_, data), static_cast<int64_t>(data.size()));
    EXPECT_EQ(store.CountPlayerDataWith(playerId_, {{"held", "x"}, {"fresh", "y"}}),
              static_cast<int64_t>(data.size()) + 1);
}

// Past its bound the pool opens no connection: a reader waits for one to come back.
TEST_F(WriteQueueTest, AReadPoolPastItsBoundWaitsForAConnectionToComeBack) {
    ReadPool pool(db_.Location(), 1);
    std::atomic<bool> held{false};
    std::atomic<bool> released{false};
    std::thread first([&] {
        auto lease = pool.Acquire();
        held = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Set while the lease is still held, since the lease ends with the lambda. Whoever gets
        // the connection next must therefore see true.
        released = true;
    });
    // Without this wait the main thread could take the only connection first and find released
    // still false.
    while (!held) {
        std::this_thread::yield();
    }
    {
        auto lease = pool.Acquire();
        EXPECT_TRUE(released);
        EXPECT_TRUE(lease->FindPlayer("p"));
    }
    first.join();
}

// A full disk looks like SQLITE_FULL to the writer; a page limit on its connection stands in for one.
TEST_F(WriteQueueTest, FullDiskFailsTheWriteAndKeepsWhatWasStored) {
    if (db_.Postgres()) {
        GTEST_SKIP() << "the page limit is SQLite's";
    }
    WriteQueue queue(db_.Location());
    ASSERT_FALSE(queue.Run([&](Store& store) {
        store.PutPlayerData(playerId_, "kept", "before", 0);
        return true;
    }));
    // SQLite keeps this limit per connection, so it is set from inside a job, on the connection
    // that does the writing.
    ASSERT_FALSE(queue.Run([](Store& store) {
        auto pages = store.Db().Prepare("PRAGMA page_count");
        pages.Step();
        int64_t count = pages.ColumnInt(0);
        store.Db().Execute(("PRAGMA max_page_count=" + std::to_string(count)).c_str());
        return true;
    }));
    // 64 KiB is the largest page SQLite allows, so this value plus its row overhead cannot fit
    // into the free space of one page.
    const std::string big(64 * 1024, 'x');
    auto error = queue.Run([&](Store& store) {
        // This small overwrite comes before the write that fails, so finding "before" afterwards
        // shows the job was undone as a whole.
        store.PutPlayerData(playerId_, "kept", "overwritten", 0);
        store.PutPlayerData(playerId_, "big", big, 0);
        return true;
    });
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("full"), std::string::npos) << *error;

    auto reader = Open(Connection::Access::ReadOnly);
    EXPECT_EQ(Store(*reader).AllPlayerData(playerId_),
              (std::map<std::string, std::string>{{"kept", "before"}}));

    // Once there is room again the writer carries on.
    ASSERT_FALSE(queue.Run([](Store& store) {
        store.Db().Execute("PRAGMA max_page_count=1073741823");
        return true;
    }));
    EXPECT_FALSE(queue.Run([&](Store& store) {
        store.PutPlayerData(playerId_, "big", big, 0);
        return true;
    }));
}

// A disk that refuses one flush: the kernel may have dropped the log's pages with it, so a later
// flush that succeeds must not acknowledge anything.
std::atomic<int> flushesRefused{0};
int RefuseTheFirstFlush(int fd) {
    if (flushesRefused.fetch_add(1) == 0) {
        errno = EIO;
        return -1;
    }
    return ::fdatasync(fd);
}

TEST(WalSyncTest, AfterOneRefusedFlushNothingIsAcknowledgedAgain) {
    testing::ScratchDir dir;
    Database db(dir / "a.sqlite", Database::Access::ReadWrite);
    db.Execute("CREATE TABLE t (x INTEGER)");
    db.Execute("INSERT INTO t VALUES (1)");
    WalSync sync(db, RefuseTheFirstFlush);
    std::vector<std::optional<std::string>> answers;
    for (int i = 0; i < 3; ++i) {
        std::promise<std::optional<std::string>> answered;
        sync.AfterFlush([&](const std::optional<std::string>& error) { answered.set_value(error); });
        answers.push_back(answered.get_future().get());
    }
    for (const auto& answer : answers) {
        ASSERT_TRUE(answer.has_value());
    }
    EXPECT_NE(answers[0]->find("did not confirm"), std::string::npos) << *answers[0];
    EXPECT_NE(answers[2]->find("restarted"), std::string::npos) << *answers[2];
    EXPECT_TRUE(sync.Failure().has_value());
}

}  // namespace
}  // namespace service
