/*
 * Covers preferences kept in one JSON file and the folder that file lives in. PrefsStore reads its
 * file when constructed, holds the values in memory and writes them on Save, so a second store on
 * the same path stands in for a restart. PlayerPrefs offers the same kind of calls over a file in
 * Paths::DataDir(), where Reload plays the restart. Data folder, application name and PlayerPrefs
 * are process-wide, so the fixtures undo what a test set.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <limits>

#include "engine/files/Paths.h"
#include "engine/log/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefsStore.h"
#include "tests/support/TempDir.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Paths::SetDataDir(dir.path());
        PlayerPrefs::Reload();
    }
    void TearDown() override {
        // Reload comes while the override still stands: once that is cleared, asking for the data
        // folder without an application name is fatal.
        PlayerPrefs::Reload();
        Paths::SetDataDir({});
    }
    fs::path File() const { return dir.path() / "prefs.json"; }

    test::TempDir dir;
};

}  // namespace

TEST_F(PrefsTest, ValuesSurviveARestartWithTheirTypes) {
    {
        PrefsStore prefs(File());
        prefs.SetInt("FPS", 30);
        prefs.SetFloat("BGM", 0.25f);
        prefs.SetFloat("SFX", 1.f);  // a whole float must come back as a float
        prefs.SetString("Name", "붕어빵");
        prefs.SetInt("Gone", 1);
        prefs.DeleteKey("Gone");
        ASSERT_TRUE(prefs.Save());
    }
    PrefsStore again(File());
    EXPECT_EQ(again.GetInt("FPS"), 30);
    EXPECT_FLOAT_EQ(again.GetFloat("BGM"), 0.25f);
    // The 0.5 default tells a stored 1.0 that came back as a float from one that came back as an
    // integer, which would answer the default.
    EXPECT_FLOAT_EQ(again.GetFloat("SFX", 0.5f), 1.f);
    EXPECT_EQ(again.GetString("Name"), "붕어빵");
    EXPECT_FALSE(again.HasKey("Gone"));
    // A key read as another type answers the default.
    EXPECT_EQ(again.GetInt("SFX", -1), -1);
    EXPECT_FLOAT_EQ(again.GetFloat("FPS", -1.f), -1.f);
    EXPECT_EQ(again.GetInt("Missing", 7), 7);
}

TEST_F(PrefsTest, SavingLeavesOnlyTheFileBehind) {
    PrefsStore prefs(File());
    prefs.SetInt("A", 1);
    ASSERT_TRUE(prefs.Save());
    prefs.SetInt("A", 2);
    // The second save has to replace an existing file, and whatever it used on the way must be
    // gone too.
    ASSERT_TRUE(prefs.Save());
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().filename(), "prefs.json");
        ++files;
    }
    EXPECT_EQ(files, 1);
    EXPECT_EQ(PrefsStore(File()).GetInt("A"), 2);
}

TEST_F(PrefsTest, CorruptFileGivesDefaultsAWarningAndAKeptCopy) {
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"truncated", "{\"FPS\": 3"},
        {"not an object", "[1, 2]"},
        {"binary", "\x01\x02\xff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.Write("prefs.json", c.text);
        // Capture starts before the store because the warning is logged while the constructor
        // reads the file.
        log::Capture capture;
        PrefsStore prefs(File());
        EXPECT_FALSE(prefs.HasKey("FPS"));
        EXPECT_EQ(prefs.GetInt("FPS", 60), 60);
        ASSERT_EQ(capture.entries().size(), 1u);
        EXPECT_EQ(capture.entries()[0].level, log::Level::Warning);
        EXPECT_TRUE(capture.Contains(File().string()));
        // The kept copy must match the current case, so a later corrupt file replaces the copy of
        // an earlier one.
        EXPECT_EQ(dir.Read("prefs.json.corrupt"), c.text);

        // The next save replaces the broken file with a sound one.
        prefs.SetInt("FPS", 45);
        ASSERT_TRUE(prefs.Save());
        EXPECT_EQ(PrefsStore(File()).GetInt("FPS"), 45);
    }
}

TEST_F(PrefsTest, EntriesOfAnUnknownKindAreDroppedAndTheRestKept) {
    // A number too large for a float preference is as unusable as a list.
    dir.Write("prefs.json", R"({"FPS": 30, "Odd": [1], "BGM": 0.5, "SFX": 1e200, "Big": -3.4e38})");
    // A float reaches about 3.4028e38, so -3.4e38 still fits while 1e200 does not. A bad entry
    // costs just itself, and the log names it.
    log::Capture capture;
    PrefsStore prefs(File());
    EXPECT_EQ(prefs.GetInt("FPS"), 30);
    EXPECT_FLOAT_EQ(prefs.GetFloat("BGM"), 0.5f);
    EXPECT_FLOAT_EQ(prefs.GetFloat("Big"), -3.4e38f);
    EXPECT_FALSE(prefs.HasKey("Odd"));
    EXPECT_FALSE(prefs.HasKey("SFX"));
    EXPECT_TRUE(capture.Contains("Odd"));
    EXPECT_TRUE(capture.Contains("SFX"));
}

TEST_F(PrefsTest, NonFiniteFloatsAreRefusedSoTheFileStaysReadable) {
    PrefsStore prefs(File());
    log::Capture capture;
    prefs.SetFloat("BGM", 0.5f);
    // JSON has no way to write infinity, so the value is turned away at the setter and the earlier
    // 0.5 stays.
    prefs.SetFloat("BGM", std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ(prefs.GetFloat("BGM"), 0.5f);
    EXPECT_TRUE(capture.Contains("BGM"));
}

TEST_F(PrefsTest, SaveIntoAMissingFolderCreatesIt) {
    PrefsStore prefs(dir.path() / "deeper" / "prefs.json");
    prefs.SetInt("A", 1);
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(PrefsStore(dir.path() / "deeper" / "prefs.json").GetInt("A"), 1);
}

TEST_F(PrefsTest, FailedSaveIsReportedKeepsTheValuesAndLeavesNoTemporaryFile) {
    // A directory in the file's place makes the final rename fail.
    fs::create_directories(File());
    PrefsStore prefs(File());
    prefs.SetInt("A", 1);
    log::Capture capture;
    EXPECT_FALSE(prefs.Save());
    EXPECT_TRUE(capture.Contains("Cannot save the preferences"));
    EXPECT_TRUE(capture.Contains(File().string()));
    EXPECT_EQ(prefs.GetInt("A"), 1);
    EXPECT_TRUE(fs::is_directory(File()));
    // The one entry left is the directory standing in the file's place; a leftover temporary file
    // would make it two.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

TEST_F(PrefsTest, PlayerPrefsKeepsItsFileInTheDataDirectory) {
    PlayerPrefs::SetInt("FPS", 60);
    PlayerPrefs::SetFloat("BGM", 0.75f);
    ASSERT_TRUE(PlayerPrefs::Save());
    EXPECT_TRUE(fs::exists(File()));

    PlayerPrefs::Reload();  // a restart
    EXPECT_EQ(PlayerPrefs::GetInt("FPS"), 60);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("BGM"), 0.75f);

    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("FPS"));
    // DeleteAll clears the values in memory; the save and reload show that the file lost them as
    // well.
    PlayerPrefs::Save();
    PlayerPrefs::Reload();
    EXPECT_FALSE(PlayerPrefs::HasKey("BGM"));
}

class PathsTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
    void TearDown() override {
        Paths::SetDataDir({});
        Paths::SetAppName({});
    }
};

TEST_F(PathsTest, DataDirIsNamedByTheAppUnderXdgThenHomeUnlessOverridden) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    // Copied because a later setenv may invalidate the pointer from getenv; after that oldXdg
    // serves merely to tell whether the variable was set.
    std::string keep = oldXdg ? oldXdg : "";
    Paths::SetAppName("some-app");
    EXPECT_EQ(Paths::AppName(), "some-app");
    setenv("XDG_DATA_HOME", "/tmp/xdg-test", 1);
    EXPECT_EQ(Paths::DataDir(), fs::path("/tmp/xdg-test/some-app"));
    setenv("XDG_DATA_HOME", "relative/xdg", 1);
    EXPECT_EQ(Paths::DataDir(), fs::path(std::getenv("HOME")) / ".local/share/some-app")
        << "a relative XDG_DATA_HOME is ignored";
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(Paths::DataDir(), fs::path(std::getenv("HOME")) / ".local/share/some-app");
    Paths::SetDataDir("/tmp/elsewhere");
    EXPECT_EQ(Paths::DataDir(), fs::path("/tmp/elsewhere"));
    Paths::SetAppName({});
    EXPECT_EQ(Paths::DataDir(), fs::path("/tmp/elsewhere")) << "a chosen folder needs no name";
    // If the variable was unset at the start, the unsetenv above already left it that way.
    if (oldXdg) {
        setenv("XDG_DATA_HOME", keep.c_str(), 1);
    }
}

TEST_F(PathsTest, InitDataDirCreatesTheFolderAndTheLogFileNamedByTheApp) {
    test::TempDir dir;
    Paths::SetAppName("some-app");
    Paths::SetDataDir(dir.path() / "new" / "data");
    ASSERT_TRUE(Paths::InitDataDir());
    log::Info("hello log file");
    EXPECT_TRUE(fs::exists(dir.path() / "new" / "data" / "some-app.log"));
    // Read back while the log is still in use, so the line must have reached the file by the time
    // Info returns.
    EXPECT_NE(dir.Read("new/data/some-app.log").find("hello log file"), std::string::npos);
}

TEST_F(PathsTest, WithoutTheAppsNameTheDefaultFolderAndTheLogFileAreFatal) {
    EXPECT_DEATH(Paths::DataDir(), "application name asked for before the game gave it");
    test::TempDir dir;
    Paths::SetDataDir(dir.path());
    // A chosen folder makes DataDir() work without a name, but the log file in it is still named
    // after the app.
    EXPECT_DEATH(Paths::InitDataDir(), "application name asked for before the game gave it");
    // Each of these would lead somewhere other than one folder directly under the data root: two
    // levels down, the parent, the root itself, an absolute path.
    for (const char* bad : {"a/b", "..", ".", "/abs"}) {
        EXPECT_DEATH(Paths::SetAppName(bad), "is not a single folder name") << bad;
    }
}
