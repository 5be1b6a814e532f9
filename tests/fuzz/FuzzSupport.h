#pragma once

// Shared by the fuzz entry functions: a scratch folder for targets that need files, and a check
// that stops the run with a message when a property of a reader does not hold.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/log/Log.h"

namespace fuzz {

/// A folder of this process for files a target writes, removed at exit. It is on a memory file
/// system when there is one: the readers fsync what they write, which a disk would make slow.
inline const std::filesystem::path& ScratchFolder() {
    static const std::filesystem::path folder = [] {
        std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::filesystem::path dir = base / ("bungeo-fuzz-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        return dir;
    }();
    static const bool cleanup = [] {
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
        return true;
    }();
    (void)cleanup;
    return folder;
}

/// Turns the console log off once, on the first input: the readers' warnings about each bad input
/// would bury the fuzzer's own lines.
inline void QuietLog() {
    static const bool quiet = [] {
        engine::log::SetConsoleEnabled(false);
        return true;
    }();
    (void)quiet;
}

/// A property every input must keep; a broken one ends the run like a crash.
inline void Require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "fuzz: %s\n", what);
        std::abort();
    }
}

/// One call as the request fuzzers read it: "METHOD PATH[ BEARER]\nBODY", where a BEARER of "-"
/// sends none and no BEARER leaves the fixture's own.
struct WireCall {
    std::string method;
    std::string path;
    std::optional<std::string> bearer;
    std::string body;
};

/// The call in `data`, or none when its first line holds no space.
inline std::optional<WireCall> ReadWireCall(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t newline = input.find('\n');
    std::string line = input.substr(0, newline);
    size_t space = line.find(' ');
    if (space == std::string::npos) {
        return std::nullopt;
    }
    WireCall call;
    call.body = newline == std::string::npos ? std::string() : input.substr(newline + 1);
    call.method = line.substr(0, space);
    call.path = line.substr(space + 1);
    if (size_t second = call.path.find(' '); second != std::string::npos) {
        std::string named = call.path.substr(second + 1);
        call.bearer = named == "-" ? std::string() : named;
        call.path = call.path.substr(0, second);
    }
    return call;
}

}  // namespace fuzz
