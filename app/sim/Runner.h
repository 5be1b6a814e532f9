#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/sim/DayRecord.h"
#include "app/sim/SimGame.h"

/// Many games at once: game k plays seed `first.seed + k`. The engine keeps its state per process,
/// so every game runs in a child process of its own (at most `jobs` at a time) and sends its days
/// back as JSON lines; a game's numbers are therefore the same whatever `jobs` is.
struct RunOptions {
    GameSpec first;
    int games = 1;
    int jobs = 1;
};

struct RunResult {
    /// Every day of every game, by seed and then by day.
    std::vector<DayRecord> days;
    /// One line per game that stopped early, and per error line in a game's log.
    std::vector<std::string> failures;
    std::vector<std::string> logErrors;
    bool ok() const { return failures.empty(); }
};

/// Runs the games; `onProgress(daysDone, daysTotal)` is called as days come in.
RunResult RunGames(const RunOptions& options, const std::function<void(int, int)>& onProgress);
