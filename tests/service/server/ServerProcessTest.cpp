#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include <httplib.h>
#include <atomic>
#include <thread>

#include "service/api/Protocol.h"
#include "service/client/HttpTransport.h"
#include "tests/service/server/ServerFixture.h"

namespace service::testing {
namespace {

using ::testing::HasSubstr;

// Writers keep sending while the server is killed without warning; every write it acknowledged is
// there after a restart, and the ledger still adds up.
TEST_F(ServerProcessTest, KillNineLosesNoAcknowledgedWrite) {
    constexpr int kWriters = 4;
    std::vector<std::atomic<int64_t>> ackedAdds(kWriters);
    std::vector<std::atomic<int64_t>> ackedCounter(kWriters);
    constexpr int64_t kFunds = 1'000'000;
    std::atomic<int64_t> acknowledged{0};
    {
        ServerProcess server;
        std::vector<std::string> args = {"--title-data", (dir_ / "td").string()};
        for (auto& arg : ServerProcess::AdminArgs()) {
            args.push_back(arg);
        }
        int port = Launch(server, args);
        ASSERT_GT(port, 0);
        int adminPort = server.WaitForAdminPort();
        ASSERT_GT(adminPort, 0);
        std::string url = TestUrl(port);
        std::vector<std::thread> writers;
        for (int w = 0; w < kWriters; ++w) {
            writers.emplace_back([&, w] {
                HttpTransport transport(ClientOptions(url));
                HttpTransport admin(ClientOptions(TestUrl(adminPort)));
                std::string ticket = Login(transport, "burst-" + std::to_string(w), true);
                Fund("burst-" + std::to_string(w), kFunds);
                const std::string player = PlayerIdOf("burst-" + std::to_string(w));
                for (int64_t n = 1;; ++n) {
                    // Gold taken back one at a time: each one acknowledged is a committed ledger row.
                    auto added = OperatorChange(admin, player, "BG", 1, fmt::format("burst-{}-{}", w, n));
                    if (!added.ok) {
                        return;
                    }
                    ackedAdds[w] = n;
                    ++acknowledged;
                    auto body = Protocol::PlayerDataUpdateRequest({{"Counter", std::to_string(n)}});
                    auto updated = Protocol::DecodeUpdate(
                        transport.Send({"POST", Protocol::kPlayerDataUpdate, ticket, body.value}));
                    if (!updated.ok) {
                        return;
                    }
                    ackedCounter[w] = n;
                    ++acknowledged;
                }
            });
        }
        for (int wait = 0; wait < 6000 && acknowledged < 600; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        server.Signal(SIGKILL);
        for (auto& writer : writers) {
            writer.join();
        }
        EXPECT_EQ(server.Wait(), 128 + SIGKILL);
    }
    ASSERT_GT(acknowledged.load(), 0);

    ServerProcess restarted;
    int port = Launch(restarted);
    ASSERT_GT(port, 0);
    HttpTransport transport(ClientOptions(TestUrl(port)));
    for (int w = 0; w < kWriters; ++w) {
        std::string ticket = Login(transport, "burst-" + std::to_string(w), false);
        auto inventory = Protocol::DecodeInventory(transport.Send({"GET", Protocol::kInventory, ticket, ""}));
        ASSERT_TRUE(inventory.ok);
        // One more than acknowledged may have landed: the write in flight when the server died.
        int64_t gold = kFunds - inventory.value.currencies["BG"].balance;  // spent
        EXPECT_GE(gold, ackedAdds[w].load()) << "writer " << w;
        EXPECT_LE(gold, ackedAdds[w].load() + 1) << "writer " << w;
        auto data = Protocol::DecodePlayerData(transport.Send(
            {"POST", Protocol::kPlayerDataGet, ticket, Protocol::PlayerDataGetRequest({"Counter"})}));
        ASSERT_TRUE(data.ok);
        int64_t counter = data.value.count("Counter") ? std::stoll(data.value["Counter"]) : 0;
        EXPECT_GE(counter, ackedCounter[w].load()) << "writer " << w;
        EXPECT_LE(counter, ackedCounter[w].load() + 1) << "writer " << w;
    }
    restarted.Signal(SIGTERM);
    EXPECT_EQ(restarted.Wait(), 0) << restarted.Stderr();
    EXPECT_THAT(restarted.Stdout(), HasSubstr("bungeo-server stopped"));

    std::string auditOut;
    EXPECT_EQ(ServerProcess::Run({"--db", Db(), "--audit"}, &auditOut), 0) << auditOut;
    EXPECT_THAT(auditOut, HasSubstr("0 balance(s) differ"));
}

TEST_F(ServerProcessTest, InvalidTitleDataIsRefusedWithEveryProblemListed) {
    WriteFile(dir_ / "bad" / "TitleData.json",
              R"({"PenValue": "", "PanData": "[{\"index\": 0,", "TitleData": {}})");
    WriteFile(dir_ / "bad" / "Currencies.json",
              R"({"gold": {"initial": 1}, "FG": {"initial": 1, "rechargeSeconds": 60}})");
    std::string out, err;
    int code = ServerProcess::Run(
        {"--db", Db(), "--title-data", (dir_ / "bad").string(), "--listen", "127.0.0.1:0"}, &out, &err);
    EXPECT_EQ(code, 1);
    EXPECT_THAT(out, ::testing::Not(HasSubstr("listening")));
    for (const char* problem :
         {"currency code \"gold\"", "\"rechargeSeconds\" and \"rechargeMax\" go together",
          "\"PenValue\" is empty", "\"PanData\" is not valid JSON", "\"TitleData\" must be a JSON list",
          "\"Attendance\" is missing"}) {
        EXPECT_THAT(err, HasSubstr(problem));
    }
}

TEST_F(ServerProcessTest, ReseedReplacesStoredTitleDataOnlyWhenValid) {
    std::string out, err;
    ASSERT_EQ(ServerProcess::Run({"--reseed-title-data", (dir_ / "td").string(), "--db", Db()}, &out, &err),
              0)
        << err;

    WriteFixtureTitleData(dir_ / "broken");
    WriteFile(dir_ / "broken" / "TitleData.json", R"({"PenValue": "0.7"})");
    EXPECT_EQ(
        ServerProcess::Run({"--reseed-title-data", (dir_ / "broken").string(), "--db", Db()}, &out, &err), 1);
    EXPECT_THAT(err, HasSubstr("\"PanData\" is missing"));

    // A second complete set with one value changed replaces the first.
    CopyShippedTitleData(dir_ / "v2");
    {
        std::ifstream in(dir_ / "v2" / "TitleData.json");
        nlohmann::json doc = nlohmann::json::parse(in);
        ASSERT_NE(doc["PenValue"], "0.7");
        doc["PenValue"] = "0.7";
        std::ofstream(dir_ / "v2" / "TitleData.json") << doc.dump(2);
    }
    ASSERT_EQ(ServerProcess::Run({"--reseed-title-data", (dir_ / "v2").string(), "--db", Db()}, &out, &err),
              0)
        << err;

    ServerProcess server;
    int port = Launch(server);
    ASSERT_GT(port, 0);
    HttpTransport transport(ClientOptions(TestUrl(port)));
    std::string ticket = Login(transport, "p", true);
    auto titleData = Protocol::DecodeTitleData(transport.Send({"GET", Protocol::kTitleData, ticket, ""}));
    ASSERT_TRUE(titleData.ok);
    EXPECT_EQ(titleData.value.at("PenValue"), "0.7");
}

TEST_F(ServerProcessTest, TitleDataTheGameWouldRejectIsRefused) {
    // Structurally fine (every value present, the lists are lists) but a description lost its sign.
    CopyShippedTitleData(dir_ / "signless");
    std::ifstream in(dir_ / "signless" / "TitleData.json");
    nlohmann::json doc = nlohmann::json::parse(in);
    in.close();
    std::string row = doc["TitleSkill_0"];
    for (char& c : row) {
        if (c == '+' || c == '-') {
            c = ' ';
        }
    }
    doc["TitleSkill_0"] = row;
    std::ofstream(dir_ / "signless" / "TitleData.json") << doc.dump(2);
    std::string out, err;
    EXPECT_EQ(
        ServerProcess::Run({"--reseed-title-data", (dir_ / "signless").string(), "--db", Db()}, &out, &err),
        1);
    EXPECT_THAT(err, HasSubstr("TitleSkill_0"));
}

TEST_F(ServerProcessTest, ServesHealthAndThePublishedVersion) {
    WriteFile(dir_ / "version.tsv", "1.0.3\n");
    ServerProcess server;
    int port = Launch(
        server, {"--title-data", (dir_ / "td").string(), "--version-file", (dir_ / "version.tsv").string()});
    ASSERT_GT(port, 0);
    httplib::Client client(TestUrl(port));
    TrustTestAuthority(client);
    auto health = client.Get("/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    auto version = client.Get("/version");
    ASSERT_TRUE(version);
    EXPECT_EQ(version->status, 200);
    EXPECT_EQ(version->body, "1.0.3");
    server.Signal(SIGINT);
    EXPECT_EQ(server.Wait(), 0);
}

// One process is the whole deployment: the page's files at "/" and the API beside them.
TEST_F(ServerProcessTest, ServesTheBrowserBuildBesideTheApi) {
    WriteFile(dir_ / "dist" / "index.html", "<!doctype html>bungeo");
    WriteFile(dir_ / "dist" / "bungeo.wasm", "wasm-body");
    ServerProcess server;
    int port = Launch(server, {"--title-data", (dir_ / "td").string(), "--web", (dir_ / "dist").string()});
    ASSERT_GT(port, 0);
    httplib::Client client(TestUrl(port));
    TrustTestAuthority(client);
    auto page = client.Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->body, "<!doctype html>bungeo");
    EXPECT_EQ(page->get_header_value("Cross-Origin-Embedder-Policy"), "require-corp");
    auto wasm = client.Get("/bungeo.wasm");
    ASSERT_TRUE(wasm);
    EXPECT_EQ(wasm->get_header_value("Content-Type"), "application/wasm");
    auto missing = client.Get("/nothing.js");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    auto health = client.Get("/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->body, "ok\n");
    auto login =
        client.Post(Protocol::kLogin, Protocol::LoginRequest("web-player", TestSecretFor("web-player"), true),
                    "application/json");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->status, 200) << login->body;
    server.Signal(SIGINT);
    EXPECT_EQ(server.Wait(), 0);

    std::string out, err;
    EXPECT_EQ(ServerProcess::Run({"--db", Db(), "--listen", "127.0.0.1:0", "--web", (dir_ / "none").string()},
                                 &out, &err),
              1);
    EXPECT_THAT(err, HasSubstr("not a folder"));
}

TEST_F(ServerProcessTest, UnusableArgumentsAreReported) {
    std::string out, err;
    EXPECT_EQ(ServerProcess::Run(
                  {"--db", Db(), "--title-data", (dir_ / "td").string(), "--listen", "nowhere"}, &out, &err),
              1);
    EXPECT_THAT(err, HasSubstr("--listen must be HOST:PORT"));
    // A certificate without its key, and a file that is no certificate, stop the start.
    const std::string notPem = (dir_ / "td" / "TitleData.json").string();
    EXPECT_NE(ServerProcess::Run({"--db", Db(), "--listen", "127.0.0.1:0", "--tls-cert", notPem}, &out, &err),
              0);
    EXPECT_THAT(err, HasSubstr("--tls-key"));
    EXPECT_EQ(
        ServerProcess::Run(
            {"--db", Db(), "--listen", "127.0.0.1:0", "--tls-cert", notPem, "--tls-key", notPem}, &out, &err),
        1);
    EXPECT_THAT(err, HasSubstr("cannot read the TLS certificate"));
    EXPECT_THAT(out, ::testing::Not(HasSubstr("listening")));
    // An audit reads what is stored and seeds nothing.
    EXPECT_EQ(ServerProcess::Run({"--db", (dir_ / "empty.sqlite").string(), "--audit"}, &out, &err), 1);
    EXPECT_THAT(err, HasSubstr("holds no title data"));
}

// A PostgreSQL database that cannot be used ends the start with a message, never a crash, and the
// message shows the URL with its password masked.
TEST_F(ServerProcessTest, AnUnusablePostgresUrlIsReportedWithoutItsPassword) {
    const struct {
        std::string url;
        std::string said;
    } cases[] = {
        {"postgresql://bungeo:pw-s3cret@127.0.0.1:1/bungeo", "postgresql://bungeo:***@127.0.0.1:1/bungeo"},
        {"postgres://127.0.0.1:1/bungeo?user=bungeo&password=pw-s3cret", "password=***"},
        {"postgresql://bungeo:pw-s3cret%zz@127.0.0.1:1/bungeo", "is malformed"},
        {"postgresql://bungeo:pw-s3cret@127.0.0.1:1/bungeo?sslmode=sometimes", "sslmode"},
    };
    for (const auto& c : cases) {
        std::string out, err;
        EXPECT_EQ(ServerProcess::Run({"--db", c.url, "--listen", "127.0.0.1:0"}, &out, &err), 1) << c.url;
        EXPECT_THAT(err, HasSubstr("cannot start on")) << c.url;
        EXPECT_THAT(err, HasSubstr(c.said)) << c.url;
        EXPECT_THAT(out + err, ::testing::Not(HasSubstr("s3cret"))) << c.url;
        EXPECT_THAT(out, ::testing::Not(HasSubstr("listening"))) << c.url;
    }
}

// A new database needs no title-data option: the first start seeds the shipped set and says so,
// later starts serve what is stored, and --title-data still replaces it.
TEST_F(ServerProcessTest, ANewDatabaseStartsWithTheShippedTitleData) {
    std::ifstream in(std::filesystem::path(BUNGEO_SOURCE_DIR) / "assets" / "TitleData" / "TitleData.json");
    nlohmann::json shipped = nlohmann::json::parse(in);
    auto titleDataOf = [&](int port) {
        HttpTransport transport(ClientOptions(Url(port)));
        std::string ticket = Login(transport, "p", true);
        auto answer = Protocol::DecodeTitleData(transport.Send({"GET", Protocol::kTitleData, ticket, ""}));
        EXPECT_TRUE(answer.ok) << answer.error.Report();
        return answer.value;
    };
    {
        ServerProcess server;
        int port = Launch(server);
        ASSERT_GT(port, 0);
        EXPECT_THAT(server.Stdout(), HasSubstr("is new; seeded it with the shipped title data"));
        TitleDataMap served = titleDataOf(port);
        EXPECT_EQ(served.size(), shipped.size());
        EXPECT_EQ(served.at("PenValue"), shipped.at("PenValue").get<std::string>());
        server.Signal(SIGTERM);
        EXPECT_EQ(server.Wait(), 0);
    }
    {
        ServerProcess server;
        ASSERT_GT(Launch(server), 0);
        EXPECT_THAT(server.Stdout(), ::testing::Not(HasSubstr("seeded")));
        server.Signal(SIGTERM);
        EXPECT_EQ(server.Wait(), 0);
    }
    CopyShippedTitleData(dir_ / "v2");
    {
        std::ifstream v2in(dir_ / "v2" / "TitleData.json");
        nlohmann::json doc = nlohmann::json::parse(v2in);
        doc["PenValue"] = "0.9";
        std::ofstream(dir_ / "v2" / "TitleData.json") << doc.dump(2);
    }
    ServerProcess server;
    int port = Launch(server, {"--title-data", (dir_ / "v2").string()});
    ASSERT_GT(port, 0);
    EXPECT_EQ(titleDataOf(port).at("PenValue"), "0.9");
}

TEST_F(ServerProcessTest, ASecondServerOnTheSameDatabaseIsRefused) {
    if (db_.Postgres()) {
        GTEST_SKIP() << "servers share a PostgreSQL database by design (ManyServersTest)";
    }
    ServerProcess first;
    int port = Launch(first, {"--title-data", (dir_ / "td").string()});
    ASSERT_GT(port, 0);
    // The same file under other names: a symlink, a hard link, a path through "..".
    const std::filesystem::path file(Db());
    std::filesystem::create_symlink(file, dir_ / "alias.db");
    std::filesystem::create_hard_link(file, dir_ / "linked.db");
    std::filesystem::create_directory(dir_ / "sub");
    const std::string roundabout = (dir_ / "sub" / ".." / file.filename()).string();
    for (const std::string& path :
         {Db(), (dir_ / "alias.db").string(), (dir_ / "linked.db").string(), roundabout}) {
        std::string out, err;
        EXPECT_EQ(ServerProcess::Run({"--db", path, "--listen", "127.0.0.1:0"}, &out, &err), 1) << path;
        EXPECT_THAT(err, HasSubstr("another bungeo-server is serving")) << path;
        EXPECT_THAT(out, ::testing::Not(HasSubstr("listening"))) << path;
    }
    std::string out, err;
    // Admin commands still run beside it.
    EXPECT_EQ(ServerProcess::Run({"--db", Db(), "--audit"}, &out, &err), 0) << err;
    // The first one is unharmed, and once it has stopped the file is free again.
    HttpTransport transport(ClientOptions(Url(port)));
    EXPECT_FALSE(Login(transport, "p", true).empty());
    first.Signal(SIGTERM);
    ASSERT_EQ(first.Wait(), 0);
    ServerProcess second;
    EXPECT_GT(Launch(second), 0);
}

TEST_F(ServerProcessTest, ServesTheOperatorsCardsWithItsAdvertSettings) {
    const auto shipped = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "assets" / "Adverts";
    const auto cards = dir_ / "cards";
    std::filesystem::copy(shipped, cards);
    WriteFile(cards / "broken.json", R"({"title": "깨진 카드", "image": "../outside.png"})");
    ServerProcess server;
    int port = Launch(server, {"--title-data", (dir_ / "td").string(), "--adverts", cards.string(),
                               "--advert-seconds", "7"});
    ASSERT_GT(port, 0);
    EXPECT_THAT(server.Stdout(), HasSubstr("advert card(s) from " + cards.string() + ", 1 left out"));
    EXPECT_THAT(server.Stderr() + server.Stdout(), HasSubstr("broken.json"));

    HttpTransport transport(ClientOptions(TestUrl(port)));
    const std::string ticket = Login(transport, "card-viewer", true);
    auto view = Protocol::DecodeAdvertView(
        transport.Send({"POST", Protocol::kAdvertLoad, ticket,
                        Protocol::AdvertLoadRequest("rewarded", "house-rewarded-burngold")}));
    ASSERT_TRUE(view.ok) << view.error.Report();
    EXPECT_EQ(view.value.countdownSeconds, 7);
    EXPECT_TRUE(std::filesystem::exists(cards / (view.value.cardId + ".json")));
    EXPECT_EQ(view.value.image.substr(1, 3), "PNG");
    auto reported = Protocol::DecodeReported(
        transport.Send({"POST", Protocol::kAdvertReport, ticket,
                        Protocol::AdvertReportRequest(view.value.viewId, "closed")}));
    EXPECT_TRUE(reported.ok) << reported.error.Report();
    server.Signal(SIGINT);
    EXPECT_EQ(server.Wait(), 0);
    EXPECT_THAT(server.Stdout() + server.Stderr(), HasSubstr("advert view " + view.value.viewId));
}

}  // namespace
}  // namespace service::testing
