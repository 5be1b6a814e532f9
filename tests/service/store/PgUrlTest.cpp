#include <gtest/gtest.h>

#include "service/store/Connection.h"
#include "service/store/PgConnection.h"

namespace service {
namespace {

// Every place a URL may carry a password, in the forms libpq reads them.
TEST(PgUrlTest, MaskingHidesEveryPasswordAndKeepsTheRest) {
    const struct {
        const char* url;
        const char* masked;
    } cases[] = {
        {"postgresql://user:secret@db.example:5432/bungeo", "postgresql://user:***@db.example:5432/bungeo"},
        {"postgres://user:secret@db/bungeo?sslmode=require", "postgres://user:***@db/bungeo?sslmode=require"},
        {"postgresql://user@db/bungeo", "postgresql://user@db/bungeo"},
        {"postgresql:///bungeo?host=/run/pg&port=5432", "postgresql:///bungeo?host=/run/pg&port=5432"},
        {"postgresql://db/bungeo?user=u&password=secret&sslmode=verify-full",
         "postgresql://db/bungeo?user=u&password=***&sslmode=verify-full"},
        {"postgresql://u:one@db/x?password=two", "postgresql://u:***@db/x?password=***"},
        // A raw '@' in the password: all of it up to the host is hidden.
        {"postgresql://u:se@cret@db/x", "postgresql://u:***@db/x"},
        {"postgresql://u:p%40ss@h1:5432,h2:5433/x", "postgresql://u:***@h1:5432,h2:5433/x"},
        // A file path is not a URL and is shown as it is.
        {"/var/lib/bungeo/user:pw@backend.sqlite", "/var/lib/bungeo/user:pw@backend.sqlite"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MaskLocation(c.url), c.masked) << c.url;
    }
    EXPECT_EQ(PgUrl::Secrets("postgresql://u:p%40ss@h/x"), (std::vector<std::string>{"p%40ss", "p@ss"}));
}

TEST(PgUrlTest, OnlyPostgresSchemesNameAPostgresDatabase) {
    EXPECT_TRUE(IsPostgresUrl("postgresql://h/db"));
    EXPECT_TRUE(IsPostgresUrl("postgres://h/db"));
    EXPECT_FALSE(IsPostgresUrl("backend.sqlite"));
    EXPECT_FALSE(IsPostgresUrl("/srv/postgresql://x"));
    EXPECT_FALSE(IsPostgresUrl("mysql://h/db"));
}

}  // namespace
}  // namespace service
