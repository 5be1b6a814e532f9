#pragma once

// The player's economy state that only the service changes: repair levels, the daily counters and
// flags, the advert cooldowns and attendance, with the daily roll-over on the service's clock and
// calendar. The game still reads it as its "GameData" record, rendered from this state.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "service/api/Answers.h"
#include "service/api/Error.h"

namespace service {

class Store;

/// What an advert view is for, fixed by the advert unit that loaded it (one unit per kind).
enum class AdvertKind { Interstitial = 0, Receipt = 1, Refresh = 2, Burngold = 3, Firegas = 4, Burngem = 5 };

/// The kind of an advert unit ("house-rewarded-burngold" ...), or none for a unit we do not serve.
std::optional<AdvertKind> AdvertKindOfUnit(std::string_view unit);
std::string_view AdvertKindName(AdvertKind kind);
std::optional<AdvertKind> AdvertKindFromName(std::string_view name);

/// The numbers the state is kept by, read from the title data when the service opens.
struct StateRules {
    /// Maximum level and draw weight of each title skill "TitleSkill_<k>", by k.
    std::map<int, int64_t> maxLevels;
    std::map<int, double> weights;
    /// Uses a calendar day holds (the roll-over refills them).
    int64_t tradeGoldPerDay = 0;
    int64_t tradeGemPerDay = 0;
    int64_t tradeAdvertPerDay = 0;
    int64_t freeGoldPerDay = 1;
    int64_t freeGemPerDay = 0;
    /// Seconds of each rewarded kind's cooldown, by kind (index of AdvertKind; 0 unused).
    std::array<double, 6> cooldownSeconds{};
    /// What a view of each kind pays: a currency and an amount drawn from `min` to `max` (both
    /// included) at its load. No code: the view pays nothing by itself.
    struct Reward {
        std::string code;
        int64_t min = 0;
        int64_t max = 0;
    };
    std::array<Reward, 6> rewards{};

    /// Reads what `titleData` holds; every unsound value is listed in `problems`.
    static StateRules Read(const TitleDataMap& titleData, std::vector<std::string>& problems);
};

struct PlayerState {
    /// Title skill index to its repair level.
    std::map<int, int64_t> levels;
    /// The calendar date (service's local zone) the day counters belong to, and when it was set.
    int year = 0;
    int month = 0;
    int day = 0;
    int64_t rolledMs = 0;
    int64_t freeGoldLeft = 0;
    int64_t freeGemLeft = 0;
    int64_t tradeGoldLeft = 0;
    int64_t tradeGemLeft = 0;
    int64_t tradeAdvertLeft = 0;
    struct Cooldown {
        bool running = false;
        int64_t endsMs = 0;
    };
    /// By AdvertKind; the interstitial's entry is never used.
    std::array<Cooldown, 6> cooldowns{};
    bool dailyBoxTaken = false;
    bool attendanceTaken = false;
    int64_t attendanceDay = 1;

    /// The state of a player the service has never held: every title skill at 0, attendance day
    /// 1, the day's counters full.
    static PlayerState Fresh(const StateRules& rules, int64_t nowMs);
    /// The state a stored "GameData" record (written by the game before the service kept it)
    /// stands for, each value brought into its range, then caught up to now.
    static Result<PlayerState> Import(std::string_view record, const StateRules& rules, int64_t nowMs);

    /// Ends the cooldowns that ran out and rolls the day over when the calendar date has moved on:
    /// counters refilled, cooldowns and the daily box cleared, attendance advanced when taken.
    /// Returns whether anything changed.
    bool CatchUp(const StateRules& rules, int64_t nowMs);

    /// The "GameData" record the game reads, in its exact JSON form: cooldowns as seconds left now
    /// (the next cooldown's length while none runs), `laterDate` now.
    std::string RenderGameData(const StateRules& rules, int64_t nowMs) const;

    /// The player's state as of `nowMs`, inside a write job: read (every value range-checked),
    /// imported from the stored record or made fresh, caught up, and stored when that changed it.
    /// A stored value out of its range is a storage_error naming it.
    static Result<PlayerState> Load(Store& store, int64_t playerId, const StateRules& rules, int64_t nowMs);
    /// As `Load`, storing nothing (for a read on a read-only connection): what is computed here is
    /// computed the same by the next write, which stores it.
    static Result<PlayerState> Peek(Store& store, int64_t playerId, const StateRules& rules, int64_t nowMs);
    /// Writes the state (inside the write job that changed it).
    static void Save(Store& store, int64_t playerId, const PlayerState& state, int64_t nowMs);

    /// The repair levels in force for the player (title skill to level), as `Load` reads them.
    static Result<std::map<int, int64_t>> RepairLevels(Store& store, int64_t playerId,
                                                       const StateRules& rules, int64_t nowMs);

    int64_t TotalLevels() const;
    /// The day's uses left of a rewarded kind that has a daily cap, or none.
    int64_t* UsesLeft(AdvertKind kind);
};

/// The local calendar date of a time (the machine's zone, as the game's own clock uses).
struct LocalDate {
    int year = 0;
    int month = 0;
    int day = 0;
    static LocalDate Of(int64_t ms);
    auto operator<=>(const LocalDate&) const = default;
};

}  // namespace service
