#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace bench {

/// Prints `NAME: VALUE UNIT` and appends the same line to the file named by the environment
/// variable BUNGEO_BENCH_SUMMARY (when set), where ./bench collects the key figures of every suite.
inline void Summary(const std::string& name, double value, const std::string& unit) {
    char number[64];
    std::snprintf(number, sizeof number, "%.6g", value);
    std::string line = name + ": " + number + " " + unit + "\n";
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
    if (const char* path = std::getenv("BUNGEO_BENCH_SUMMARY"); path && *path) {
        if (std::FILE* f = std::fopen(path, "a")) {
            std::fputs(line.c_str(), f);
            std::fclose(f);
        } else {
            std::fprintf(stderr, "cannot append to the benchmark summary %s\n", path);
        }
    }
}

}  // namespace bench
