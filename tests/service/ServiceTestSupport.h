#pragma once

// Shared by the service test areas: a scratch directory, the test's own database and a small
// title-data directory that passes the server's basic check.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "service/store/Connection.h"

namespace service::testing {

/// A fresh directory under the system temp folder, removed with everything in it.
class ScratchDir {
public:
    ScratchDir() {
        std::random_device seed;
        path_ = std::filesystem::temp_directory_path() /
                ("bungeo-service-" + std::to_string(getpid()) + "-" + std::to_string(seed()));
        std::filesystem::create_directories(path_);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

/// The database a test runs on. A SQLite file in `dir` by default; when BUNGEO_TEST_PG_URL names a
/// PostgreSQL database (as `./test` does for the suites' second run), a schema of the test's own
/// there, dropped with everything in it afterwards.
class TestDatabase {
public:
    explicit TestDatabase(const std::filesystem::path& dir) : location_((dir / "backend.sqlite").string()) {
        const char* url = std::getenv("BUNGEO_TEST_PG_URL");
        if (url == nullptr || *url == '\0') {
            return;
        }
        std::random_device seed;
        server_ = url;
        schema_ = "test_" + std::to_string(getpid()) + "_" + std::to_string(seed());
        OpenConnection(server_, Connection::Access::ReadWrite)->Execute(("CREATE SCHEMA " + schema_).c_str());
        // The schema also names the test's connections, so a test can find (and cut) its own.
        location_ = server_ + (server_.find('?') == std::string::npos ? "?" : "&") +
                    "options=-csearch_path%3D" + schema_ + "&application_name=" + schema_;
    }
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;
    ~TestDatabase() {
        if (schema_.empty()) {
            return;
        }
        try {
            OpenConnection(server_, Connection::Access::ReadWrite)
                ->Execute(("DROP SCHEMA " + schema_ + " CASCADE").c_str());
        } catch (const std::exception&) {
            // The cluster went first; it is thrown away whole at the end of the run.
        }
    }

    bool Postgres() const { return !schema_.empty(); }
    /// The PostgreSQL schema of the test (and the application name of its connections).
    const std::string& Schema() const { return schema_; }
    /// The cluster itself, for statements outside the test's schema.
    const std::string& Server() const { return server_; }
    /// The SQLite file or the PostgreSQL URL, as `--db` takes it.
    const std::string& Location() const { return location_; }
    /// The count of rows in `table` now.
    int64_t Rows(const std::string& table) const {
        auto db = OpenConnection(location_, Connection::Access::ReadOnly);
        auto query = db->Prepare(("SELECT COUNT(*) FROM " + table).c_str());
        query.Step();
        return query.ColumnInt(0);
    }

private:
    std::string server_;
    std::string schema_;
    std::string location_;
};

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

/// The smallest PNG header the catalog accepts: the signature and an IHDR of 2 x 1 pixels.
inline std::string TinyPng() {
    std::string png("\x89PNG\r\n\x1a\n", 8);
    png += std::string("\0\0\0\x0dIHDR", 8);
    png += std::string("\0\0\0\x02\0\0\0\x01\x08\x06\0\0\0", 13);
    png += std::string(4, '\0');
    return png;
}

inline void WriteCard(const std::filesystem::path& dir, const std::string& id, const std::string& json,
                      bool withImage = true) {
    WriteFile(dir / (id + ".json"), json);
    if (withImage) {
        WriteFile(dir / (id + ".png"), TinyPng());
    }
}

/// The fixture's title data as the service answers them (JSON lists as their JSON text).
inline std::map<std::string, std::string> FixtureTitleData() {
    return {
        {"PenValue", "0.5"},
        {"GameStart_ConsumeGas", "5"},
        {"Guest_0", "손님,붕어빵 {0}개 주세요"},
        {"TitleData", R"([{"data":5,"description":"start cost","index":117}])"},
        {"Attendance", R"([{"day":1,"rewards":{"reward1":100},"types":{"type1":0}}])"},
        {"PanData", R"([{"index":0,"value":0}])"},
    };
}

/// Writes TitleData.json and Currencies.json into `dir`: BG from 0, BD from 10, FG from 30
/// recharging one unit per 300 s up to 30.
inline void WriteFixtureTitleData(const std::filesystem::path& dir) {
    WriteFile(dir / "TitleData.json", R"({
  "PenValue": "0.5",
  "GameStart_ConsumeGas": "5",
  "Guest_0": "손님,붕어빵 {0}개 주세요",
  "TitleData": [{"index": 117, "data": 5, "description": "start cost"}],
  "Attendance": "[{\"day\":1,\"rewards\":{\"reward1\":100},\"types\":{\"type1\":0}}]",
  "PanData": [{"index": 0, "value": 0}]
})");
    WriteFile(dir / "Currencies.json", R"({
  "BG": {"initial": 0},
  "BD": {"initial": 10},
  "FG": {"initial": 30, "rechargeSeconds": 300, "rechargeMax": 30}
})");
}

/// The shipped title data and currencies. bungeo-server checks title data with the game's full
/// checker, so a real server process starts only on a complete set like this one.
inline void CopyShippedTitleData(const std::filesystem::path& dir) {
    const std::filesystem::path shipped = std::filesystem::path(BUNGEO_SOURCE_DIR) / "assets" / "TitleData";
    std::filesystem::create_directories(dir);
    for (const char* file : {"TitleData.json", "Currencies.json"}) {
        std::filesystem::copy_file(shipped / file, dir / file,
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

}  // namespace service::testing
