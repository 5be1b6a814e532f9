#pragma once

// Shared by the service test areas: a scratch directory and a small title-data directory that passes
// the server's basic check.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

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
