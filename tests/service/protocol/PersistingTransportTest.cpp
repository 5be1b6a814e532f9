#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "service/api/Protocol.h"
#include "service/client/PersistingTransport.h"
#include "tests/service/protocol/ProtocolFixture.h"
#include "tests/support/TestSecrets.h"

namespace service::testing {
namespace {

namespace fs = std::filesystem;

/// The database and, at each persist, what the copy on lasting storage then holds: a persist that
/// came after a write must see that write already in the files.
struct Storage {
    ScratchDir dir;
    fs::path db;
    std::vector<std::uintmax_t> sizesSeen;
    bool refuse = false;
    int persists = 0;

    Storage() : db(dir / "backend.sqlite") { WriteFixtureTitleData(dir / "td"); }

    ServiceOptions Options() const {
        ServiceOptions options;
        options.databasePath = db;
        options.titleDataDir = dir / "td";
        return options;
    }
    std::vector<fs::path> Files() const { return {db, db.string() + "-wal", db.string() + "-journal"}; }
    PersistingTransport::Persist Persist() {
        return [this] {
            ++persists;
            std::error_code ec;
            sizesSeen.push_back(fs::file_size(db.string() + "-wal", ec));
            return !refuse;
        };
    }
};

WireResponse Login(Transport& t, const std::string& id) {
    return t.Send(
        {"POST", Protocol::kLogin, "", Protocol::LoginRequest(id, testing::TestSecretFor(id), true)});
}

WireResponse TitleData(Transport& t, const WireResponse& login) {
    return t.Send({"GET", Protocol::kTitleData, Protocol::DecodeLogin(login).value.ticket, ""});
}

TEST(PersistingTransportTest, EveryWriteIsPersistedBeforeItsAnswerAndQuietReadsAreNot) {
    Storage storage;
    PersistingTransport transport(std::make_unique<InProcessTransport>(storage.Options()), storage.Files(),
                                  storage.Persist());
    WireResponse login = Login(transport, "player-1");
    ASSERT_EQ(login.status, 200) << login.body;
    ASSERT_EQ(storage.persists, 1) << "the login wrote the new player";
    EXPECT_GT(storage.sizesSeen.back(), 0u) << "the persist ran after the write reached the files";

    // A read that changes nothing is answered without a persist.
    WireResponse read = TitleData(transport, login);
    EXPECT_EQ(read.status, 200) << read.body;
    EXPECT_EQ(storage.persists, 1) << "a read persisted";
    EXPECT_EQ(transport.persisted(), 1);
}

TEST(PersistingTransportTest, ARefusedPersistIsReportedAndTriedAgainWithTheNextCall) {
    Storage storage;
    PersistingTransport transport(std::make_unique<InProcessTransport>(storage.Options()), storage.Files(),
                                  storage.Persist());
    WireResponse login = Login(transport, "player-1");
    ASSERT_EQ(login.status, 200) << login.body;
    const std::string ticket = Protocol::DecodeLogin(login).value.ticket;
    auto save = [&] {
        return transport.Send({"POST", Protocol::kPlayerDataUpdate, ticket, R"({"data":{"Notes":"kept"}})"});
    };

    // The storage refuses: the save is not answered as done, so the game can tell the player.
    storage.refuse = true;
    WireResponse refused = save();
    EXPECT_EQ(Protocol::DecodeError(refused).code, errc::kStorage) << refused.status << " " << refused.body;
    EXPECT_EQ(transport.refused(), 1);

    // The storage takes it now: even a read that changed nothing carries the pending write over.
    storage.refuse = false;
    EXPECT_EQ(TitleData(transport, login).status, 200);
    EXPECT_EQ(storage.persists, 3);
    EXPECT_EQ(transport.refused(), 1);
    TitleData(transport, login);
    EXPECT_EQ(storage.persists, 3) << "nothing was left to persist";
    // Sent again, the save goes through.
    EXPECT_EQ(save().status, 200);
}

}  // namespace
}  // namespace service::testing
