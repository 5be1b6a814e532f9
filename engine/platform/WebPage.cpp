#include "engine/platform/WebPage.h"

#ifdef __EMSCRIPTEN__

#include <emscripten.h>
#include <emscripten/html5.h>
#include <emscripten/threading.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include "engine/core/Engine.h"
#include "engine/core/FrameWake.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"

namespace engine::web {

namespace {

// While the page is hidden browsers throttle animation frames anyway; this keeps timers and the
// backend going at the desktop's background beat.
constexpr int kHiddenFrameRate = 10;

// How often the player's files are looked at for changes that have not reached IndexedDB yet
// (preferences, the local profile); the backend's writes are flushed as they commit.
constexpr double kStorageLookSeconds = 1.0;

struct LoopState {
    double last = 0;
    double lastStorageLook = 0;
    size_t storageSignature = 0;
    double hiddenSince = 0;
    int64_t frames = 0;
    double firstFrameMs = 0;
};

LoopState& loop() {
    static LoopState s;
    return s;
}

/// A digest of the names, sizes and times of the files kept across reloads, the log left out (it
/// changes with every line and is for this session's console as much as for the next).
size_t StorageSignature() {
    namespace fs = std::filesystem;
    size_t signature = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(PersistentDir(), ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        if (path.extension() == ".log" || !it->is_regular_file(ec)) {
            continue;
        }
        size_t size = static_cast<size_t>(it->file_size(ec));
        auto time = static_cast<size_t>(fs::last_write_time(path, ec).time_since_epoch().count());
        size_t h = std::hash<std::string>{}(path.string());
        h ^= size + 0x9e3779b9 + (h << 6) + (h >> 2);
        h ^= time + 0x9e3779b9 + (h << 6) + (h >> 2);
        signature += h;
    }
    return signature;
}

void LookAtStorage(LoopState& s, double now) {
    if (now - s.lastStorageLook < kStorageLookSeconds) {
        return;
    }
    s.lastStorageLook = now;
    size_t signature = StorageSignature();
    if (signature != s.storageSignature) {
        s.storageSignature = signature;
        RequestStorageFlush();
    }
}

void Step() {
    LoopState& s = loop();
    Platform::PumpEvents();
    const bool quitting = Input::quitRequested();
    const double now = FrameWake::Now();
    if (s.frames == 0) {
        s.last = now;
    }
    if (Input::isPaused()) {
        // Hidden: animation frames are throttled or stopped by the browser; run at a slow beat.
        if (now - s.hiddenSince < 1.0 / kHiddenFrameRate) {
            return;
        }
        s.hiddenSince = now;
    }
    FrameWake::Begin();
    Engine::Frame(static_cast<float>(now - s.last));
    s.last = now;
    LookAtStorage(s, now);
    if (++s.frames == 1) {
        s.firstFrameMs = emscripten_get_now();
        EM_ASM(
            {
                if (Module.onFirstFrame)
                    Module.onFirstFrame($0);
            },
            s.firstFrameMs);
    }
    if (quitting || Input::quitRequested()) {
        RequestStorageFlush();
        emscripten_cancel_main_loop();
    }
}

// The page's thread: starts a sync and, when it ends, stores 1 (written) or 2 (refused) at `flag`
// and wakes whoever waits on it (flag 0: nobody waits).
EM_JS(void, StartSync, (int* flag), { Module.bungeoSyncStorage(flag); });

void StartSyncOnPage(int* flag) {
    StartSync(flag);
}

}  // namespace

void RunMainLoop() {
    // 0 frames a second: the browser's animation frames, which follow the display.
    emscripten_set_main_loop(Step, 0, 1);
}

bool FlushStorageAndWait() {
    if (emscripten_is_main_browser_thread()) {
        // Waiting here would stop the very thread that writes: start it and report it started.
        RequestStorageFlush();
        return true;
    }
    alignas(4) std::atomic<int> flag{0};
    emscripten_async_run_in_main_runtime_thread(EM_FUNC_SIG_VI, reinterpret_cast<void*>(StartSyncOnPage),
                                                reinterpret_cast<int*>(&flag));
    while (flag.load() == 0) {
        emscripten_futex_wait(reinterpret_cast<int*>(&flag), 0, 250);
    }
    return flag.load() == 1;
}

void RequestStorageFlush() {
    if (emscripten_is_main_browser_thread()) {
        StartSync(nullptr);
    } else {
        emscripten_async_run_in_main_runtime_thread(EM_FUNC_SIG_VI, reinterpret_cast<void*>(StartSyncOnPage),
                                                    static_cast<int*>(nullptr));
    }
}

const char* PersistentDir() {
    return "/persistent";
}

std::string PageParameter(const std::string& name) {
    char* value = reinterpret_cast<char*>(static_cast<intptr_t>(EM_ASM_INT(
        {
            var v = new URLSearchParams(location.search).get(UTF8ToString($0));
            return v == null ? 0 : allocateUTF8(v);
        },
        name.c_str())));
    if (!value) {
        return {};
    }
    std::string text(value);
    free(value);
    return text;
}

std::string PageOrigin() {
    char* value =
        reinterpret_cast<char*>(static_cast<intptr_t>(EM_ASM_INT({ return allocateUTF8(location.origin); })));
    std::string text(value ? value : "");
    free(value);
    return text;
}

double FirstFrameMilliseconds() {
    return loop().firstFrameMs;
}

}  // namespace engine::web

#endif  // __EMSCRIPTEN__
