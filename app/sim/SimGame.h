#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/sim/DayRecord.h"
#include "app/sim/Policy.h"

/// What one simulated game is: a new player on a throwaway data directory and an in-process
/// backend, seeded, playing `days` business days under a policy.
struct GameSpec {
    uint32_t seed = 1;
    int days = 1;
    Policy policy;
    /// The title data the backend is seeded from; empty for the shipped one.
    std::filesystem::path titleDataDir;
    /// Seconds of one frame.
    float step = 1.f / 60;
};

/// One game of the real game, headless: the loading scene, the sign-in, the lobby, the business
/// days with their receipts and the evenings in between, every frame on the fixed-step clock and
/// every touch from the scripted player. The engine keeps its state in one place per process, so
/// a process runs one game at a time.
class SimGame {
public:
    explicit SimGame(GameSpec spec);
    ~SimGame();
    SimGame(const SimGame&) = delete;
    SimGame& operator=(const SimGame&) = delete;

    /// Plays the days, calling `onDay` after each one has been settled and its evening spent.
    /// False when the game could not go on; `error()` says why.
    bool Run(const std::function<void(const DayRecord&)>& onDay);

    /// The steps of Run, for callers that look at the game in between: the road from the loading
    /// scene to the lobby; one day from the lobby's start button to its close (the record holds the
    /// day's counters); its receipt, cash-up and evening (the record gains the payout).
    bool Start();
    bool PlayDay(DayRecord& record);
    /// PlayDay in two: up to the frame the day opens, and from there to its close.
    bool OpenDay(DayRecord& record);
    bool CloseDay(DayRecord& record);
    bool SettleDay(DayRecord& record);

    const std::string& error() const { return error_; }
    /// Error lines of the game's log, as they were written (at most the first few dozen).
    const std::vector<std::string>& logErrors() const { return logErrors_; }
    int64_t framesRun() const;

private:
    bool Fail(std::string why);
    bool WaitForGas();

    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string error_;
    std::vector<std::string> logErrors_;
};
