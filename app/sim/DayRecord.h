#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "game/state/DayPayout.h"

/// What one simulated business day did, as one JSON line of the simulator's output.
struct DayRecord {
    uint32_t seed = 0;
    /// 1 for the first day of the game.
    int day = 0;
    std::string policy;
    /// The stall level at the close.
    int level = 0;
    int guestsVisited = 0;
    int guestsServed = 0;
    int guestsFailed = 0;
    int pastriesSold = 0;
    /// Pastries that reached the shelf, by bake state (VLOW, LOW, GOOD, BURNT, VBURNT, EXCELLENT).
    std::array<int, 6> baked{};
    /// Pastries left on the shelf at the close, and how many of them were GOOD or EXCELLENT.
    int shelfLeft = 0;
    int shelfGood = 0;
    /// The day's open time in seconds, start value plus every bonus and penalty.
    float openTime = 0;
    /// The settlement's inputs: the day's takings, boost, final-bonus percent and clearance price.
    int takings = 0;
    bool boost = false;
    float finalBonusPercent = 0;
    int cleanerPrice = 0;
    /// Gold by source: the takings, the boost's doubling, the final bonus and the clearance.
    int64_t goldSales = 0;
    int64_t goldBoost = 0;
    int64_t goldBonus = 0;
    int64_t goldClearance = 0;
    /// What the cash-up added to the wallet, as the backend answered.
    int64_t payout = 0;
    /// Wallet after the cash-up and after the lobby's spending.
    int64_t goldAfter = 0;
    /// Cart skills picked during the day.
    int skillsPicked = 0;
    /// Repair-shop levels at the end of the day (after this evening's purchases), by title skill.
    std::map<int, int> repairLevels;
    int repairBought = 0;
    /// Touches the player made, and how many slipped off their target.
    int taps = 0;
    int slips = 0;
    /// Touches aimed at the fire button during the day.
    int firePresses = 0;

    /// Fire-button presses per minute of the day's open time (0 for a day of no time).
    double FirePressesPerMinute() const;

    std::string ToJsonLine() const;
    static std::optional<DayRecord> FromJsonLine(const std::string& line);

    /// The receipt's rows for this day's own counters, by the game's one payout rule.
    DayPayout Payout() const;
    /// Their total: what a normal cash-up of the day pays.
    int64_t ExpectedPayout() const;
};

/// Names of the bake states in `DayRecord::baked` order, as the JSON keys spell them.
extern const std::array<const char*, 6> kBakeStateNames;
