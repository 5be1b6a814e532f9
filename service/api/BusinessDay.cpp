// The business day as the service's own object: started (its fire gas spent), checkpointed,
// offered back, abandoned or settled once under a ceiling of what it could have earned.

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "service/api/AdvertSpend.h"
#include "service/api/Balances.h"
#include "service/api/DayCeiling.h"
#include "service/api/PlayerState.h"
#include "service/api/Protocol.h"
#include "service/api/Service.h"
#include "service/api/StorageFailure.h"
#include "service/store/ReadPool.h"
#include "service/store/StoreError.h"
#include "service/store/WriteQueue.h"
#include "service/util/SecureRandom.h"

namespace service {

namespace {

constexpr const char* kGas = "FG";
constexpr const char* kGold = "BG";
constexpr const char* kDayRecordKey = "SaveData";
constexpr int kStartCostIndex = 117;  // "GameStart_ConsumeGas" in the "TitleData" list
// Serves twice: as the kind of the once-only operation and as the reason on the gas ledger entry.
// The settlement's kind is used the same way for gold.
constexpr const char* kDayStartKind = "day_start";
constexpr const char* kDaySettleKind = "settle_business_day";
/// The advert unit of the receipt's rewarded advert (the game's build configuration).
constexpr const char* kReceiptAdvertUnit = "house-rewarded-receipt";
// Each byte becomes two hexadecimal digits, so 16 bytes give the 32 characters that IsDayId asks
// for.
constexpr size_t kDayIdBytes = 16;

// The status of a stored day. An open day can become settled or abandoned; the code here closes no
// day that is not open, so neither turns into the other.
constexpr const char* kOpen = "open";
constexpr const char* kSettled = "settled";
constexpr const char* kAbandoned = "abandoned";

/// The id the service gave a day: exactly 32 lower-case hexadecimal digits.
bool IsDayId(const std::string& dayId) {
    return dayId.size() == kDayIdBytes * 2 &&
           dayId.find_first_not_of("0123456789abcdef") == std::string::npos;
}

Error BadDayId() {
    return Error{errc::kInvalidArgument,
                 "a day id is the 32 lower-case hexadecimal characters its start gave"};
}

WriteQueue::Player LaneOf(int64_t playerId) {
    return WriteQueue::Player{playerId};
}

// One wording for a day that does not exist, one of another player and one already closed, so the
// answer does not tell the caller which it was.
Error NotYourOpenDay(const std::string& dayId) {
    return Error{errc::kConflict, fmt::format("day {} is not an open day of this player", dayId)};
}

OpenDay ToOpenDay(const StoredDay& stored, RepairLevels levels) {
    OpenDay day;
    day.dayId = stored.dayId;
    day.startedAt = stored.startedMs;
    day.boost = stored.boost;
    day.seed = stored.seed;
    day.levels = std::move(levels);
    day.seq = stored.seq;
    if (stored.hasState) {
        day.state = stored.state;
    }
    return day;
}

/// A triple settlement spends a rewarded advert of the receipt's unit that the player loaded after
/// the day started and watched to its end, and that has paid nothing yet; it pays now, so it pays
/// once whatever it is later offered for.
std::optional<Error> SpendReceiptView(Store& store, int64_t playerId, const StoredDay& day,
                                      const std::string& viewId) {
    // A view that is unknown or belongs to another player skips these checks and is left to
    // SpendEarnedView, which gets the same ids.
    auto view = store.FindAdvertView(viewId);
    if (view && view->playerId == playerId) {
        if (view->format != "rewarded" || view->unit != kReceiptAdvertUnit) {
            return Error{errc::kConflict, "a triple settlement needs the receipt's rewarded advert"};
        }
        if (view->loadedMs < day.startedMs) {
            return Error{errc::kConflict, "this advert view was loaded before the day started"};
        }
    }
    return SpendEarnedView(store, playerId, viewId);
}

}  // namespace

// Checks the title data first, then does the rest in one ApplyOnce job whose result is the encoded
// answer. A first call and a repeat both decode that text, so a repeat gives the first day's id
// and seed rather than a fresh draw.
Result<DayStarted> Service::StartDay(int64_t playerId, const std::string& operationId, bool boost) {
    using R = Result<DayStarted>;
    using S = Result<std::string>;
    auto gas = currencies_.find(kGas);
    if (gas == currencies_.end()) {
        return R::Failure(errc::kNotFound, fmt::format("there is no currency \"{}\"", kGas));
    }
    auto constant = purchaseRules_.constants.find(kStartCostIndex);
    // NaN would pass both range comparisons, so finiteness is tested by itself; the cast to an
    // integer below needs a finite value in range.
    if (constant == purchaseRules_.constants.end() || !std::isfinite(constant->second) ||
        constant->second < 0 || constant->second > static_cast<double>(limits_.maxBalance)) {
        return R::Failure(errc::kNotFound,
                          fmt::format("the title data give no start cost (TitleData index {}) from 0 to {}",
                                      kStartCostIndex, limits_.maxBalance));
    }
    // The fraction is dropped before doubling: a cost of 5.9 is 5, or 10 with boost.
    const int64_t cost = static_cast<int64_t>(std::trunc(constant->second)) * (boost ? 2 : 1);
    const int64_t nowMs = NowMs();
    auto once = ApplyOnce(playerId, operationId, kDayStartKind, [&](Store& store) -> S {
        // Asked inside the job that also inserts the day, so that the check and the insert work on
        // the same store.
        if (auto open = store.FindOpenDay(playerId)) {
            return S::Failure(
                errc::kConflict,
                fmt::format("a business day is open already: {}; settle or abandon it first", open->dayId));
        }
        DayStarted started;
        started.operationId = operationId;
        started.startedAt = nowMs;
        started.boost = boost;
        // A free start skips the change, which would write a ledger entry of zero, but still
        // catches the balance up so that the answer can report it.
        if (cost > 0) {
            auto spent = ApplyCurrencyChange(store, playerId, gas->second, -cost, limits_.maxBalance, nowMs,
                                             kDayStartKind);
            if (!spent.ok) {
                return S::Failure(spent.error.code, spent.error.message + "; no day was started");
            }
            started.changes[kGas] = spent.value.change;
            started.balances[kGas] = spent.value.balance;
        } else {
            started.changes[kGas] = 0;
            started.balances[kGas] = CatchUpBalance(store, playerId, gas->second, nowMs).balance;
        }
        // The levels are fixed at the start and stored with the day. SettleDay computes the
        // ceiling from them, so a repair made during the day does not raise it.
        auto levels = PlayerState::RepairLevels(store, playerId, stateRules_, nowMs);
        if (!levels.ok) {
            return S::Failure(levels.error);
        }
        started.levels = std::move(levels.value);
        // By now the gas has been taken in this job, so the exception becomes a failed result; the
        // message relies on ApplyOnce dropping the writes of a failed body.
        try {
            started.dayId = SecureRandom::HexToken(kDayIdBytes);
            SecureRandom::Fill(&started.seed, sizeof started.seed);
        } catch (const std::runtime_error& e) {
            spdlog::error("service: a day's id could not be drawn: {}", e.what());
            return S::Failure(errc::kInternal, "no day id could be drawn; nothing was spent");
        }
        StoredDay day;
        day.dayId = started.dayId;
        day.playerId = playerId;
        day.startedMs = nowMs;
        day.boost = boost;
        day.seed = started.seed;
        day.levels = Protocol::EncodeLevels(started.levels);
        store.InsertDay(day);
        return S::Success(Protocol::Encode(started));
    });
    if (!once.ok) {
        return R::Failure(std::move(once.error));
    }
    // The stored text is wrapped as a successful response so that the protocol's own decoder can
    // read it back.
    R answer = Protocol::DecodeDayStarted(WireResponse{200, once.value.answer});
    if (!answer.ok) {
        spdlog::error("service: the stored answer of day start {} does not decode: {}", operationId,
                      answer.error.Report());
        return R::Failure(errc::kInternal, "the day start's stored answer cannot be read");
    }
    answer.value.repeated = once.value.repeated;
    return answer;
}

// The arguments are checked before a job is queued. The job lets the store decide whether seq is
// new enough, and looks up the day only when nothing was kept, to find out why.
Result<DayCheckpoint> Service::CheckpointDay(int64_t playerId, const std::string& dayId, int64_t seq,
                                             const std::string& state) {
    using R = Result<DayCheckpoint>;
    if (!IsDayId(dayId)) {
        return R::Failure(BadDayId());
    }
    if (seq < 1) {
        return R::Failure(errc::kInvalidArgument, "a checkpoint's seq is a whole number from 1 up");
    }
    if (state.size() > limits_.maxValueBytes) {
        return R::Failure(errc::kLimitExceeded,
                          fmt::format("the day's state has {} bytes; at most {} are allowed", state.size(),
                                      limits_.maxValueBytes));
    }
    // The order matters: the text must parse and have a character that is not white space before
    // that character is indexed. {"a":1} passes, even after leading spaces, while [1] and 7 are
    // valid JSON but refused.
    if (!nlohmann::json::accept(state) || state.find_first_not_of(" \t\r\n") == std::string::npos ||
        state[state.find_first_not_of(" \t\r\n")] != '{') {
        return R::Failure(errc::kInvalidArgument, "the day's state must be the text of a JSON object");
    }
    R result;
    auto failed = writer_->Run(LaneOf(playerId), [&](Store& store) {
        if (store.CheckpointDay(dayId, playerId, seq, state)) {
            result = R::Success(DayCheckpoint{dayId, seq, true});
            return true;
        }
        // Nothing was kept: either this is not an open day of the player, or seq was not new. In
        // the second case the answer carries the stored seq, so a late 3 after 5 gets 5 back, with
        // false.
        auto day = store.FindDay(dayId);
        if (!day || day->playerId != playerId || day->status != kOpen) {
            result = R::Failure(NotYourOpenDay(dayId));
            return false;
        }
        // A retry of a checkpoint already kept, or an older one arriving late.
        result = R::Success(DayCheckpoint{dayId, day->seq, false});
        return true;
    });
    if (failed) {
        return StorageFailure<DayCheckpoint>("checkpointing a day", *failed);
    }
    return result;
}

// Reads through the pool instead of queuing a write job. Having no open day is a success with an
// empty CurrentDay, not an error.
Result<CurrentDay> Service::GetOpenDay(int64_t playerId) {
    using R = Result<CurrentDay>;
    try {
        auto reader = readers_->Acquire();
        auto stored = reader->FindOpenDay(playerId);
        if (!stored) {
            return R::Success(CurrentDay{});
        }
        auto levels = Protocol::DecodeLevels(stored->levels);
        if (!levels.ok) {
            spdlog::error("service: the levels of day {} cannot be read: {}", stored->dayId,
                          levels.error.message);
            return R::Failure(errc::kInternal, "the open day's stored levels cannot be read");
        }
        return R::Success(CurrentDay{ToOpenDay(*stored, std::move(levels.value))});
    } catch (const StoreError& e) {
        return StorageFailure<CurrentDay>("reading the open day", e.what());
    }
}

// Can be repeated: an abandoned day answers success again, while a settled, unknown or foreign day
// is refused. The gas spent on the start is not given back.
Result<DayAbandoned> Service::AbandonDay(int64_t playerId, const std::string& dayId) {
    using R = Result<DayAbandoned>;
    if (!IsDayId(dayId)) {
        return R::Failure(BadDayId());
    }
    R result;
    const int64_t nowMs = NowMs();
    auto failed = writer_->Run(LaneOf(playerId), [&](Store& store) {
        auto day = store.FindDay(dayId);
        if (!day || day->playerId != playerId || day->status == kSettled) {
            result = R::Failure(NotYourOpenDay(dayId));
            return false;
        }
        // Closing only an open day keeps the time of the first abandonment.
        if (day->status == kOpen) {
            store.CloseDay(dayId, kAbandoned, nowMs);
        }
        result = R::Success(DayAbandoned{dayId});
        return true;
    });
    if (failed) {
        return StorageFailure<DayAbandoned>("abandoning a day", *failed);
    }
    return result;
}

// Pays a day at most once. A single job checks the payout against the ceiling, spends the advert
// view of a triple settlement, credits the gold and closes the day. The encoded answer is then
// decoded for first call and repeat alike, as in StartDay.
Result<DaySettled> Service::SettleDay(int64_t playerId, const DaySettleRequest& request) {
    using R = Result<DaySettled>;
    using S = Result<std::string>;
    if (!IsDayId(request.dayId)) {
        return R::Failure(BadDayId());
    }
    if (request.payout < 0 || request.payout > limits_.maxBalance) {
        return R::Failure(errc::kInvalidArgument,
                          fmt::format("the payout must be a whole number from 0 to {}", limits_.maxBalance));
    }
    if (request.triple && (request.viewId.size() != 32 ||
                           request.viewId.find_first_not_of("0123456789abcdef") != std::string::npos)) {
        return R::Failure(errc::kInvalidArgument,
                          "a triple settlement names its advert view (32 hexadecimal characters)");
    }
    auto gold = currencies_.find(kGold);
    if (gold == currencies_.end()) {
        return R::Failure(errc::kNotFound, fmt::format("there is no currency \"{}\"", kGold));
    }
    const int64_t nowMs = NowMs();
    // The day names its settlement: a repeat answers the first answer, whatever it asks now.
    auto once = ApplyOnce(playerId, "day:" + request.dayId, kDaySettleKind, [&](Store& store) -> S {
        auto day = store.FindDay(request.dayId);
        if (!day || day->playerId != playerId || day->status != kOpen) {
            return S::Failure(NotYourOpenDay(request.dayId));
        }
        auto levels = Protocol::DecodeLevels(day->levels);
        if (!levels.ok) {
            return S::Failure(errc::kInternal, "the day's stored levels cannot be read");
        }
        // A clock that went back counts as a day of no length instead of a negative one; 90,500 ms
        // gives 90.5 s.
        const double lengthSeconds =
            static_cast<double>(std::max<int64_t>(0, nowMs - day->startedMs)) / 1000.0;
        auto ceiling = DayCeiling(dayCeiling_, levels.value, day->boost, lengthSeconds);
        if (!ceiling.ok) {
            return S::Failure(ceiling.error);
        }
        // The ceiling is held against the payout before tripling: with a ceiling of 1,000, a
        // triple settlement of 900 passes and pays 2,700.
        if (request.payout > ceiling.value) {
            return S::Failure(errc::kPayoutRefused,
                              fmt::format("the payout {} is above the {} gold this day could have earned in "
                                          "{:.1f} s; nothing was paid and the day stays open",
                                          request.payout, ceiling.value, lengthSeconds));
        }
        // Comes after the ceiling check, so a payout that is too high does not use up the player's
        // view.
        if (request.triple) {
            if (auto refused = SpendReceiptView(store, playerId, *day, request.viewId)) {
                return S::Failure(std::move(*refused));
            }
        }
        const int64_t pay = request.payout * (request.triple ? 3 : 1);  // at most 3 × 2^31: no overflow
        // Starts as the answer for a payout of zero: no change, and the caught-up balance. A
        // payment overwrites both below.
        DaySettled settled{
            request.dayId, gold->second.code, 0, CatchUpBalance(store, playerId, gold->second, nowMs).balance,
            false,         request.triple};
        if (pay > 0) {
            auto added = ApplyCurrencyChange(store, playerId, gold->second, pay, limits_.maxBalance, nowMs,
                                             kDaySettleKind);
            // Returning here skips the close below, so a day whose gold would pass the balance
            // limit can be settled again later.
            if (!added.ok) {
                return S::Failure(added.error.code, added.error.message + "; the day stays open");
            }
            settled.change = added.value.change;
            settled.balance = added.value.balance;
        }
        store.CloseDay(request.dayId, kSettled, nowMs);
        // Replaces the player's saved record under this key with JSON null, in the same job as the
        // payment. AbandonDay leaves the record alone.
        store.PutPlayerData(playerId, kDayRecordKey, "null", nowMs);
        return S::Success(Protocol::Encode(settled));
    });
    if (!once.ok) {
        return R::Failure(std::move(once.error));
    }
    R answer = Protocol::DecodeDaySettled(WireResponse{200, once.value.answer});
    if (!answer.ok) {
        spdlog::error("service: the stored settlement of day {} does not decode: {}", request.dayId,
                      answer.error.Report());
        return R::Failure(errc::kInternal, "the day's stored settlement cannot be read");
    }
    answer.value.repeated = once.value.repeated;
    return answer;
}

}  // namespace service
