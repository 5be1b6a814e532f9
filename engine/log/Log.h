#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine::log {

enum class Level { Info, Warning, Error };

/// The debug log: standard error, the log file in the data directory (once OpenFile was called)
/// and any live Capture.
void Info(std::string_view message);
void Warning(std::string_view message);
void Error(std::string_view message);
void Write(Level level, std::string_view message);
/// A mistake in how the program wired the engine (something used before it was set up): writes
/// `message` as an error (to standard error even when the console is silenced) and aborts.
[[noreturn]] void Fatal(std::string_view message);

/// Also writes to `path` (truncated at start). Safe to call again with another path.
void OpenFile(const std::string& path);
/// Silences standard error (benchmarks, gallery runs); files and captures still receive lines.
void SetConsoleEnabled(bool enabled);

struct Entry {
    Level level;
    std::string text;
};

/// Collects every line written while it lives. Tests use it to assert log lines.
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    const std::vector<Entry>& entries() const { return entries_; }
    std::vector<std::string> Lines() const;
    /// True when some line contains `text`.
    bool Contains(std::string_view text) const;
    /// How many lines contain `text`.
    int Count(std::string_view text) const;
    /// All lines joined with newlines.
    std::string Text() const;
    void Clear() { entries_.clear(); }

private:
    friend void Write(Level, std::string_view);
    std::vector<Entry> entries_;
};

}  // namespace engine::log
