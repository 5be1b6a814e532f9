#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bench {

/// Resident memory of a process in MiB (VmRSS in /proc/<pid>/status; 0 = this process), or -1
/// when it cannot be read.
inline double ResidentMiB(int pid = 0) {
    char path[64];
    if (pid > 0) {
        std::snprintf(path, sizeof path, "/proc/%d/status", pid);
    } else {
        std::snprintf(path, sizeof path, "/proc/self/status");
    }
    std::FILE* f = std::fopen(path, "r");
    if (!f) {
        return -1;
    }
    char line[256];
    double kib = -1;
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, "VmRSS:", 6) == 0) {
            kib = std::strtod(line + 6, nullptr);
            break;
        }
    }
    std::fclose(f);
    return kib < 0 ? -1 : kib / 1024;
}

}  // namespace bench
