/*
 * Handles a call through an interface nobody bound: abort, or log each name once and carry on,
 * with one mutex over the cached setting and the names already logged.
 */
#include "game/state/Bound.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "engine/log/Log.h"

namespace binding {
namespace {

std::mutex guard;
std::optional<bool> fatalSetting;
std::set<std::string> reported;

bool FatalByDefault() {
#ifndef NDEBUG
    return true;
#else
    const char* value = std::getenv("BUNGEO_FATAL_UNBOUND");
    return value && *value && std::string(value) != "0";
#endif
}

}  // namespace

bool Fatal() {
    std::lock_guard lock(guard);
    // Settled on first use, so a later change to the environment has no effect.
    if (!fatalSetting) {
        fatalSetting = FatalByDefault();
    }
    return *fatalSetting;
}

void SetFatal(bool fatal) {
    std::lock_guard lock(guard);
    fatalSetting = fatal;
}

void ReportUnbound(const char* name) {
    const std::string line = std::string("unbound interface: ") + name;
    // `Fatal()` locks `guard`, which is not recursive, so it runs before the lock below.
    if (Fatal()) {
        engine::log::Error(line);
        // Straight to standard error as well: the console may be silenced, and this is the last word.
        std::fprintf(stderr, "%s\n", line.c_str());
        std::abort();
    }
    {
        std::lock_guard lock(guard);
        if (!reported.insert(name).second) {
            return;
        }
    }
    engine::log::Error(line);
}

}  // namespace binding
