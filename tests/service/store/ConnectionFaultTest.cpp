#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>

#include "service/store/Database.h"
#include "service/store/StoreError.h"
#include "service/store/WriteRetry.h"
#include "tests/service/ServiceTestSupport.h"

namespace service {
namespace {

// A database whose rollback journal cannot become a write-ahead log is refused at open, not used
// with weaker commits than the store promises. An empty path is SQLite's private temporary file,
// which never runs in WAL mode.
TEST(DatabaseOpenTest, AFileThatCannotUseWriteAheadLoggingIsRefused) {
    try {
        Database db("", Database::Access::ReadWrite);
        FAIL() << "opened without write-ahead logging";
    } catch (const StoreError& e) {
        EXPECT_NE(std::string(e.what()).find("write-ahead logging"), std::string::npos) << e.what();
    }
    testing::ScratchDir dir;
    Database db(dir / "ok.sqlite", Database::Access::ReadWrite);
    auto mode = db.Prepare("PRAGMA journal_mode");
    ASSERT_TRUE(mode.Step());
    EXPECT_EQ(mode.ColumnText(0), "wal");
}

// A refused statement leaves the connection fit to lend again; a file that turned out not to be a
// database (or corrupt) does not, so a pool drops the connection instead of keeping it forever.
TEST(DatabaseHealthTest, OnlyFailuresOfTheFileMakeAConnectionUnhealthy) {
    struct Case {
        const char* sql;
        bool overwriteFile;  // the file is overwritten with garbage after the connection opened
        bool healthyAfter;
    };
    const Case cases[] = {
        {"INSERT INTO t VALUES (1)", false, true},  // read-only: one statement refused
        {"SELECT nothing FROM nowhere", false, true},
        {"SELECT count(*) FROM t", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        testing::ScratchDir dir;
        const auto path = dir / "a.sqlite";
        {
            Database db(path, Database::Access::ReadWrite);
            db.Execute("PRAGMA journal_mode=DELETE");
            db.Execute("CREATE TABLE t (id INTEGER PRIMARY KEY)");
            db.Execute("INSERT INTO t VALUES (1)");
        }
        Database db(path, Database::Access::ReadOnly);
        EXPECT_TRUE(db.Healthy());
        if (c.overwriteFile) {
            std::ofstream garbage(path, std::ios::binary | std::ios::trunc);
            garbage << std::string(8192, 'x');
        }
        EXPECT_THROW(
            {
                auto statement = db.Prepare(c.sql);
                statement.Step();
            },
            StoreError);
        EXPECT_EQ(db.Healthy(), c.healthyAfter);
    }
}

// A connection whose ROLLBACK fails as well: the caller still learns why the transaction failed.
class RollbackFails : public Connection {
public:
    void Execute(const char* sql) override {
        if (std::string(sql) == "ROLLBACK") {
            throw StoreError("rollback failed: connection lost", 0);
        }
        if (std::string(sql) == "COMMIT") {
            inTransaction_ = false;
        }
    }
    Statement Prepare(const char*) override { throw StoreError("no statements here", 0); }
    void BeginWrite() override { inTransaction_ = true; }
    int64_t Changes() const override { return 0; }
    bool InTransaction() const override { return inTransaction_; }
    bool Healthy() const override { return false; }
    Dialect Kind() const override { return Dialect::Sqlite; }
    std::string Describe() const override { return "a connection that cannot roll back"; }

private:
    bool inTransaction_ = false;
};

TEST(WriteRetryTest, AFailingRollbackDoesNotHideTheFailureThatCausedIt) {
    RollbackFails db;
    EXPECT_THROW(InWriteTransaction(db, [] { throw std::logic_error("the body's own failure"); }),
                 std::logic_error);
    try {
        InWriteTransaction(db, [] { throw StoreError("the body's store failure", 0); });
        FAIL() << "no failure reported";
    } catch (const StoreError& e) {
        EXPECT_STREQ(e.what(), "the body's store failure");
    }
}

}  // namespace
}  // namespace service
