/*
 * Checks how title data and currency rules are read from a folder, and how a Service accepts,
 * refuses or replaces them when it opens. The loader tests call TitleDataSet::Load directly and
 * look at the problems it returns. The Service tests open the same database path repeatedly, so
 * one open leaves behind what the next one finds. A refused open is followed by a look at the
 * stored data or file where the test must show that nothing was changed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "service/api/Service.h"
#include "service/api/TitleDataSet.h"
#include "tests/service/ServiceTestSupport.h"

namespace service {
namespace {

using ::testing::HasSubstr;

// Matches on a part of a line, so the tests pin the telling words of a message and not its full
// text. An empty list gives false.
bool AnyContains(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(part) != std::string::npos; });
}

TEST(TitleDataSetTest, ReadsValuesAndCurrencies) {
    testing::ScratchDir dir;
    testing::WriteFixtureTitleData(dir.Path());
    TitleDataSet set;
    // An empty problem list is how Load reports success; the data itself comes back through the
    // last argument.
    EXPECT_TRUE(TitleDataSet::Load(dir.Path(), 1'000'000, set).empty());
    EXPECT_EQ(set.values, testing::FixtureTitleData());
    ASSERT_EQ(set.currencies.size(), 3u);
    auto gas =
        std::find_if(set.currencies.begin(), set.currencies.end(), [](auto& r) { return r.code == "FG"; });
    // Must be an ASSERT: the lines below dereference the iterator, which is not allowed for end().
    ASSERT_NE(gas, set.currencies.end());
    EXPECT_EQ(gas->initial, 30);
    EXPECT_EQ(gas->rechargeSeconds, 300);
    EXPECT_EQ(gas->rechargeMax, 30);
}

TEST(TitleDataSetTest, ListsEveryProblemOfABrokenDirectory) {
    struct Case {
        const char* titleData;
        const char* currencies;
        std::vector<std::string> expected;
    };
    // The first three cases pair a faulty TitleData.json with good currencies, the last two the
    // reverse, so the expected problems have one source. The fourth holds four currencies with a
    // different fault each: BG lacks its initial, gold is a bad code, BD starts at -3 and FG has
    // only half of the recharge pair. All four must come back from one Load, which fails if
    // loading stops at the first problem.
    const Case cases[] = {
        {"{\"A\": \"1\",", R"({"BG": {"initial": 0}})", {"TitleData.json: not valid JSON"}},
        {"[1, 2]", R"({"BG": {"initial": 0}})", {"TitleData.json: must hold a JSON object"}},
        {R"({"A": null, "B": true, "C": "ok"})",
         R"({"BG": {"initial": 0}})",
         {"key \"A\" must be text", "key \"B\" must be text"}},
        {R"({"A": "1"})",
         R"({"BG": {}, "gold": {"initial": 1}, "BD": {"initial": -3}, "FG": {"initial": 1, "rechargeSeconds": 60}})",
         {"currency \"BG\": \"initial\" is missing", "currency code \"gold\"", "initial -3 must be from 0",
          "\"rechargeSeconds\" and \"rechargeMax\" go together"}},
        {R"({"A": "1"})",
         R"({"FG": {"initial": 1, "rechargeSeconds": 0, "rechargeMax": 5}, "BG": {"initial": 1.5}})",
         {"\"rechargeSeconds\" must be above 0", "\"initial\" must be a whole number"}},
    };
    for (const auto& c : cases) {
        // A new folder per case, so no file of an earlier case can be read by a later one.
        testing::ScratchDir dir;
        testing::WriteFile(dir / "TitleData.json", c.titleData);
        testing::WriteFile(dir / "Currencies.json", c.currencies);
        TitleDataSet set;
        auto problems = TitleDataSet::Load(dir.Path(), 1'000'000, set);
        // Looks for the expected parts only; further problems in the list do not fail the case.
        for (const auto& part : c.expected) {
            EXPECT_TRUE(AnyContains(problems, part))
                << c.titleData << " / " << c.currencies << ": no \"" << part << "\"";
        }
    }
}

TEST(TitleDataSetTest, MissingFilesAreNamed) {
    testing::ScratchDir dir;
    TitleDataSet set;
    auto problems = TitleDataSet::Load(dir.Path(), 1'000'000, set);
    EXPECT_TRUE(AnyContains(problems, "TitleData.json: cannot be read"));
    EXPECT_TRUE(AnyContains(problems, "Currencies.json: cannot be read"));
    // A folder that does not exist gets a message of its own, unlike an existing folder without
    // the two files.
    EXPECT_TRUE(AnyContains(TitleDataSet::Load(dir / "absent", 1'000'000, set), "not a directory"));
}

// Options built here share one database path, so a second Open in a test acts like a restart on
// the data the first one left. Passing no title data folder means starting from what is already
// stored.
class ServiceOpenTest : public ::testing::Test {
protected:
    ServiceOptions Options(std::optional<std::filesystem::path> titleDataDir,
                           TitleDataValidator validator = {}) {
        ServiceOptions options;
        options.databasePath = dir_ / "db" / "backend.sqlite";
        options.titleDataDir = std::move(titleDataDir);
        options.validator = std::move(validator);
        return options;
    }

    // Reads the stored data by opening another service without a folder, so nothing is reseeded on
    // the way. If that open fails, the failure is recorded and an empty map returned, which spares
    // the caller a null service.
    TitleDataMap StoredTitleData() {
        auto opened = Service::Open(Options(std::nullopt));
        EXPECT_TRUE(opened.service) << (opened.problems.empty() ? "" : opened.problems[0]);
        return opened.service ? opened.service->GetTitleData(0).value : TitleDataMap{};
    }

    testing::ScratchDir dir_;
};

TEST_F(ServiceOpenTest, RefusesWithEveryValidatorProblemAndKeepsTheStoredData) {
    testing::WriteFixtureTitleData(dir_ / "good");
    // The service is a temporary and is destroyed within this statement, so it is closed before
    // the next Open uses the database.
    ASSERT_TRUE(Service::Open(Options(dir_ / "good")).service);

    testing::WriteFixtureTitleData(dir_ / "bad");
    // Replaces the fixture's file but leaves its currencies in place, so the validator is the one
    // with something to object to. PenValue has to be present, because the validator reads it with
    // at(), which throws on a missing key.
    testing::WriteFile(dir_ / "bad" / "TitleData.json", R"({"PenValue": "x"})");
    auto validator = [](const TitleDataMap& data) {
        std::vector<std::string> problems;
        if (data.count("PanData") == 0) {
            problems.push_back("PanData is missing");
        }
        if (data.at("PenValue") == "x") {
            problems.push_back("PenValue is not a number");
        }
        return problems;
    };
    auto opened = Service::Open(Options(dir_ / "bad", validator));
    EXPECT_FALSE(opened.service);
    // Compares whole vectors, so the validator's problems must arrive unaltered, in order and with
    // nothing added.
    EXPECT_EQ(opened.problems, (std::vector<std::string>{"PanData is missing", "PenValue is not a number"}));
    EXPECT_EQ(StoredTitleData(), testing::FixtureTitleData());
}

TEST_F(ServiceOpenTest, EmptyDatabaseWithoutTitleDataIsRefused) {
    auto opened = Service::Open(Options(std::nullopt));
    EXPECT_FALSE(opened.service);
    ASSERT_EQ(opened.problems.size(), 1u);
    EXPECT_THAT(opened.problems[0], HasSubstr("holds no title data"));
}

TEST_F(ServiceOpenTest, StoredDataAreCheckedAgainAtEveryStart) {
    testing::WriteFixtureTitleData(dir_ / "td");
    ASSERT_TRUE(Service::Open(Options(dir_ / "td")).service);
    auto stricter = [](const TitleDataMap& data) {
        return data.count("OrderMax") ? std::vector<std::string>{}
                                      : std::vector<std::string>{"OrderMax is missing"};
    };
    // No folder is given, so the validator can only be judging the data stored by the first open,
    // which ran without one.
    auto opened = Service::Open(Options(std::nullopt, stricter));
    EXPECT_FALSE(opened.service);
    EXPECT_EQ(opened.problems, std::vector<std::string>{"OrderMax is missing"});
}

TEST_F(ServiceOpenTest, AFileThatIsNotADatabaseIsRefusedAndLeftAlone) {
    testing::WriteFixtureTitleData(dir_ / "td");
    // SQLite takes an empty file for a new database, so the file needs content that lacks SQLite's
    // header to be rejected.
    const std::string garbage(8192, 'z');
    testing::WriteFile(dir_ / "db" / "backend.sqlite", garbage);
    auto opened = Service::Open(Options(dir_ / "td"));
    EXPECT_FALSE(opened.service);
    ASSERT_EQ(opened.problems.size(), 1u);
    EXPECT_THAT(opened.problems[0], HasSubstr("not a database"));
    std::ifstream in(dir_ / "db" / "backend.sqlite", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage);
}

TEST_F(ServiceOpenTest, ReseedingReplacesTitleDataAndCurrencyRules) {
    testing::WriteFixtureTitleData(dir_ / "v1");
    ASSERT_TRUE(Service::Open(Options(dir_ / "v1")).service);

    testing::WriteFile(dir_ / "v2" / "TitleData.json", R"({"OnlyKey": "1"})");
    testing::WriteFile(dir_ / "v2" / "Currencies.json", R"({"BG": {"initial": 77}})");
    auto opened = Service::Open(Options(dir_ / "v2"));
    ASSERT_TRUE(opened.service);
    // Whole-map equality shows that the old keys are gone, not merged with the new one. The
    // service opened above is still alive, so two services have the file open here.
    EXPECT_EQ(StoredTitleData(), (TitleDataMap{{"OnlyKey", "1"}}));

    auto login = opened.service->Login("p", std::string(64, 'a'), true);
    ASSERT_TRUE(login.ok);
    // Inventory is asked for by player, so the ticket is first turned into one. The steps are
    // ASSERTs because each uses the value of the one before.
    auto player = opened.service->Authenticate(login.value.ticket);
    ASSERT_TRUE(player.ok);
    auto inventory = opened.service->GetInventory(player.value);
    ASSERT_TRUE(inventory.ok);
    // The fixture seeded three currencies; one left means the rules of v1 were removed. The new
    // player's 77 then comes from the initial amount of v2.
    ASSERT_EQ(inventory.value.currencies.size(), 1u);
    EXPECT_EQ(inventory.value.currencies.at("BG").balance, 77);
}

}  // namespace
}  // namespace service
