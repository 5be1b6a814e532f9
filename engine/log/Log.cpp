#include "engine/log/Log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace engine::log {

namespace {

struct State {
    std::shared_ptr<spdlog::logger> console;
    std::shared_ptr<spdlog::logger> file;
    bool consoleEnabled = true;
    // Not owned: each capture erases itself in its destructor, which keeps these pointers valid.
    std::vector<Capture*> captures;

    State() {
        console = std::make_shared<spdlog::logger>("console",
                                                   std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
        console->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
        console->set_level(spdlog::level::info);
    }
};

State& state() {
    static State s;
    return s;
}

spdlog::level::level_enum ToSpd(Level level) {
    switch (level) {
        case Level::Info:
            return spdlog::level::info;
        case Level::Warning:
            return spdlog::level::warn;
        case Level::Error:
            return spdlog::level::err;
    }
    return spdlog::level::info;
}

}  // namespace

void Write(Level level, std::string_view message) {
    State& s = state();
    if (s.consoleEnabled) {
        // Passed as an argument rather than as the format, so braces inside a message are printed
        // as they are.
        s.console->log(ToSpd(level), "{}", message);
    }
    if (s.file) {
        s.file->log(ToSpd(level), "{}", message);
    }
    for (Capture* c : s.captures) {
        c->entries_.push_back({level, std::string(message)});
    }
}

void Info(std::string_view message) {
    Write(Level::Info, message);
}
void Warning(std::string_view message) {
    Write(Level::Warning, message);
}
void Error(std::string_view message) {
    Write(Level::Error, message);
}

void Fatal(std::string_view message) {
    State& s = state();
    Write(Level::Error, message);
    if (!s.consoleEnabled) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    }
    if (s.file) {
        s.file->flush();
    }
    std::fflush(stderr);
    std::abort();
}

void OpenFile(const std::string& path) {
    State& s = state();
    try {
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, true);
        s.file = std::make_shared<spdlog::logger>("file", sink);
        s.file->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
        s.file->flush_on(spdlog::level::info);
    } catch (const spdlog::spdlog_ex& e) {
        s.file.reset();
        Warning(std::string("Cannot open the log file ") + path + ": " + e.what());
    }
}

void SetConsoleEnabled(bool enabled) {
    state().consoleEnabled = enabled;
}

Capture::Capture() {
    state().captures.push_back(this);
}

Capture::~Capture() {
    std::erase(state().captures, this);
}

std::vector<std::string> Capture::Lines() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const auto& e : entries_) {
        out.push_back(e.text);
    }
    return out;
}

bool Capture::Contains(std::string_view text) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.text.find(text) != std::string::npos; });
}

int Capture::Count(std::string_view text) const {
    // Counts entries, not occurrences: a line holding the text twice adds one.
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return e.text.find(text) != std::string::npos;
    }));
}

std::string Capture::Text() const {
    std::string out;
    for (const auto& e : entries_) {
        out += e.text;
        out += '\n';
    }
    return out;
}

}  // namespace engine::log
