// Service::Purchase: one purchase settled in one write job. The price and the limits come from the
// title data and the player's stored "GameData" record, never from the request.

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

#include "service/api/Balances.h"
#include "service/api/Protocol.h"
#include "service/api/Service.h"

namespace service {

namespace {

using nlohmann::json;

// The player-data key this purchase reads and writes back in the same job, so the goods and the
// record's counters change together or not at all.
constexpr const char* kRecordKey = "GameData";
// Currency codes as the price and grant lists use them. Each one must be a key of `currencies_`
// when its amount is applied, or the purchase is refused as not found.
constexpr const char* kGold = "BG";
constexpr const char* kGem = "BD";
constexpr const char* kGas = "FG";

// Indexes of the title-data constants a purchase reads.
constexpr int kRepairPriceDefault = 100;
// Despite the name this is a step, not an upper bound: it is multiplied by the levels already
// bought and added to the first price.
constexpr int kRepairPriceUpper = 101;
constexpr int kGasForGold = 102;
constexpr int kGasForAdvert = 103;
constexpr int kGoldPerTrade = 104;
constexpr int kRepairTargetPrice = 113;
constexpr int kGemPerTrade = 114;
constexpr int kGasForGem = 116;

// The two kinds that carry a skill. Both the range check before the job and the comparison on a
// repeated id depend on it.
bool IsRepair(PurchaseKind kind) {
    return kind == PurchaseKind::RepairRandom || kind == PurchaseKind::RepairTarget;
}

/// A refusal decided inside the job; the job rolls back and answers it.
struct Refusal {
    Error error;
};

// Throws instead of returning, so helpers deep inside a decision can stop it. Only the job's own
// catch turns a Refusal into a failed Result, so call this only from code that runs inside that
// try block.
[[noreturn]] void Refuse(const char* code, std::string message) {
    throw Refusal{Error{code, std::move(message)}};
}

/// A whole number the record holds under `key`, or `fallback` when absent.
int64_t RecordInt(const json& record, const char* key, int64_t fallback) {
    // Only an absent key gets the fallback. A stored null, a string or a fraction such as 3.0 is
    // refused, so a damaged record is never read as a fresh one.
    auto found = record.find(key);
    if (found == record.end()) {
        return fallback;
    }
    if (!found->is_number_integer()) {
        Refuse(errc::kInvalidArgument,
               fmt::format("the stored GameData record's \"{}\" is not a whole number", key));
    }
    return found->get<int64_t>();
}

// An absent flag counts as false, meaning not taken yet. A stored 0 or 1 is refused, since only a
// JSON boolean is accepted.
bool RecordFlag(const json& record, const char* key) {
    auto found = record.find(key);
    if (found == record.end()) {
        return false;
    }
    if (!found->is_boolean()) {
        Refuse(errc::kInvalidArgument,
               fmt::format("the stored GameData record's \"{}\" is not true or false", key));
    }
    return found->get<bool>();
}

/// What one purchase takes and gives, and how it changes the record.
struct Plan {
    // Amounts are kept unsigned in spirit: which list an entry is in says whether it is taken or
    // given, and the sign is applied when the balance changes. `code` is not owned and points at
    // the constants above.
    struct Amount {
        const char* code;
        int64_t amount;
    };
    std::vector<Amount> prices;
    std::vector<Amount> grants;
};

// Gives the constant with its fraction, for prices that are multiplied before they are rounded. A
// missing index refuses the purchase, so an absent price never becomes a free one.
double Exact(const PurchaseRules& rules, int index, const char* what) {
    auto found = rules.constants.find(index);
    if (found == rules.constants.end()) {
        Refuse(errc::kNotFound, fmt::format("the title data give no {} (TitleData index {})", what, index));
    }
    return found->second;
}

// Drops the fraction towards zero, so 99.9 becomes 99. For values used as they are, without
// further arithmetic.
int64_t Constant(const PurchaseRules& rules, int index, const char* what) {
    return static_cast<int64_t>(std::trunc(Exact(rules, index, what)));
}

void AddGift(Plan& plan, const PurchaseRules::Gift& gift) {
    // Parts of the gift that are zero or negative are left out, so a gift of 500 gold and nothing
    // else adds one grant.
    for (const Plan::Amount amount :
         {Plan::Amount{kGold, gift.gold}, Plan::Amount{kGem, gift.gem}, Plan::Amount{kGas, gift.gas}}) {
        if (amount.amount > 0) {
            plan.grants.push_back(amount);
        }
    }
}

/// The advert trade is paid by an advert view of this player that earned its reward and has not
/// paid one yet; it pays now.
void SpendAdvertView(Store& store, int64_t playerId, const std::string& viewId) {
    auto view = store.FindAdvertView(viewId);
    // Another player's view gets the same answer as an unknown one, so the reply doesn't reveal
    // that the id exists.
    if (!view || view->playerId != playerId) {
        Refuse(errc::kNotFound, "there is no such advert view");
    }
    if (view->outcome != "earned" || view->claimed) {
        Refuse(errc::kConflict, "this advert view has not earned a reward");
    }
    // Runs in the purchase's transaction: if a later step refuses, this mark rolls back with it
    // and the view can still pay.
    store.SetAdvertClaimed(viewId);
}

/// Decides the purchase against the stored record and changes `record` as it will be stored.
Plan Decide(const PurchaseRules& rules, const PurchaseRequest& request, json& record,
            PurchaseAnswer& answer) {
    // From here `record` may be changed before a later check refuses. That is harmless because it
    // is the job's parsed copy and is written back only after every step has passed.
    Plan plan;
    switch (request.kind) {
        case PurchaseKind::RepairRandom:
        case PurchaseKind::RepairTarget: {
            // The caller has already limited the skill to 0 to 15, so the narrowing cast loses
            // nothing.
            auto max = rules.maxLevels.find(static_cast<int>(request.skill));
            if (max == rules.maxLevels.end()) {
                Refuse(errc::kNotFound, fmt::format("the title data have no TitleSkill_{}", request.skill));
            }
            // Indexing adds a null entry when the key is absent, and the next check turns that
            // into an empty object: a player without repairs starts with every level at 0.
            json& levels = record["repairSkillDict"];
            if (levels.is_null()) {
                levels = json::object();
            }
            if (!levels.is_object()) {
                Refuse(errc::kInvalidArgument,
                       "the stored GameData record's \"repairSkillDict\" is not an object");
            }
            // Sums the levels of all skills, not just the requested one, because the random repair
            // price depends on the total. The loop also proves every level is a whole number,
            // which the read of this skill's level below relies on.
            int64_t total = 0;
            for (const auto& [key, level] : levels.items()) {
                if (!level.is_number_integer()) {
                    Refuse(errc::kInvalidArgument,
                           fmt::format("the stored repair level of skill {} is not a whole number", key));
                }
                total += level.get<int64_t>();
            }
            const std::string key = std::to_string(request.skill);
            // Tests for the key first because indexing a missing one would insert a null.
            const int64_t level = levels.contains(key) ? levels[key].get<int64_t>() : 0;
            if (level >= max->second) {
                Refuse(errc::kLimitReached,
                       fmt::format("repair skill {} is at its maximum level {}", request.skill, max->second));
            }
            if (request.kind == PurchaseKind::RepairRandom) {
                // The price grows with every level bought, whichever way it was bought.
                const double upper = Exact(rules, kRepairPriceUpper, "repair price step");
                // The product keeps its fraction until the end. With a step of 0.5, a first price
                // of 10 and 3 levels bought, 11.5 becomes 11; truncating the step first would give
                // 10.
                const double base = Exact(rules, kRepairPriceDefault, "first repair price");
                plan.prices.push_back(
                    {kGold, static_cast<int64_t>(std::trunc(upper * static_cast<double>(total) + base))});
            } else {
                // The targeted price is flat in gems, but the level it buys still raises the total
                // that later random repairs are priced from.
                plan.prices.push_back({kGem, Constant(rules, kRepairTargetPrice, "targeted repair price")});
            }
            levels[key] = level + 1;
            answer.skill = request.skill;
            answer.level = level + 1;
            break;
        }
        case PurchaseKind::TradeGold:
        case PurchaseKind::TradeGem:
        case PurchaseKind::TradeAdvert: {
            const char* counter = request.kind == PurchaseKind::TradeGold  ? "gasChargeCount_Gold"
                                  : request.kind == PurchaseKind::TradeGem ? "gasChargeCount_Gem"
                                                                           : "gasChargeCount_AD";
            // A missing counter reads as 0 and refuses the trade, so uses exist only once the
            // record holds them. Nothing here refills a counter.
            const int64_t left = RecordInt(record, counter, 0);
            if (left <= 0) {
                Refuse(errc::kLimitReached, "no uses of this trade are left today");
            }
            if (request.kind == PurchaseKind::TradeGold) {
                plan.prices.push_back(
                    {kGold, Constant(rules, kGoldPerTrade, "gold price of a fire-gas trade")});
                plan.grants.push_back({kGas, Constant(rules, kGasForGold, "fire gas of a gold trade")});
            } else if (request.kind == PurchaseKind::TradeGem) {
                plan.prices.push_back({kGem, Constant(rules, kGemPerTrade, "gem price of a fire-gas trade")});
                plan.grants.push_back({kGas, Constant(rules, kGasForGem, "fire gas of a gem trade")});
            } else {
                // No price is added: the advert view pays, and the job marks it claimed after this
                // decision succeeds.
                plan.grants.push_back({kGas, Constant(rules, kGasForAdvert, "fire gas of an advert trade")});
            }
            // With 3 uses left, the record stores 2 and the answer reports 2.
            record[counter] = left - 1;
            answer.usesLeft = left - 1;
            break;
        }
        case PurchaseKind::DailyBox: {
            if (!rules.dailyBox) {
                Refuse(errc::kNotFound, "the title data give no \"DailyBox\"");
            }
            // This flag is only ever set here; a purchase never clears it.
            if (RecordFlag(record, "delay_daily_check")) {
                Refuse(errc::kLimitReached, "today's daily box has been taken");
            }
            AddGift(plan, *rules.dailyBox);
            record["delay_daily_check"] = true;
            break;
        }
        case PurchaseKind::Attendance: {
            if (RecordFlag(record, "attendance_check")) {
                Refuse(errc::kLimitReached, "today's attendance gift has been taken");
            }
            // A record without the count is on day 1. The request must name that day, so a client
            // with an outdated view is refused instead of being given another day's gift.
            const int64_t current = RecordInt(record, "attendance_count", 1);
            if (request.day != current) {
                Refuse(errc::kInvalidArgument,
                       fmt::format("the current attendance day is {}, not {}", current, request.day));
            }
            auto gift = rules.attendance.find(current);
            if (gift == rules.attendance.end()) {
                Refuse(errc::kNotFound, fmt::format("the title data give no attendance day {}", current));
            }
            AddGift(plan, gift->second);
            // Only the flag changes; `attendance_count` stays at the day just taken.
            record["attendance_check"] = true;
            answer.day = current;
            break;
        }
    }
    return plan;
}

}  // namespace

Result<PurchaseAnswer> Service::Purchase(int64_t playerId, const PurchaseRequest& request) {
    using R = Result<PurchaseAnswer>;
    // These checks run before the job is queued and return a failure directly, since a Refusal
    // thrown out here would not be caught.
    if (request.kind == PurchaseKind::TradeAdvert &&
        (request.viewId.size() != 32 ||
         request.viewId.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)) {
        return R::Failure(errc::kInvalidArgument,
                          "an advert trade names its advert view (32 hexadecimal characters)");
    }
    if (IsRepair(request.kind) && (request.skill < 0 || request.skill > 15)) {
        return R::Failure(errc::kInvalidArgument, "a repair purchase names a skill from 0 to 15");
    }
    const std::string kind(PurchaseKindName(request.kind));
    // Read once, so the currency changes and the stored record carry the same time.
    const int64_t nowMs = NowMs();
    auto once = ApplyOnce(playerId, request.operationId, kind, [&](Store& store) -> Result<std::string> {
        try {
            auto recordText = store.PlayerDataValue(playerId, kRecordKey);
            if (!recordText) {
                Refuse(errc::kNotFound, "the player has no stored GameData record yet");
            }
            // With exceptions turned off, broken JSON yields a discarded value, which is not an
            // object, so the next check refuses it along with arrays and plain values.
            json record = json::parse(*recordText, nullptr, false);
            if (!record.is_object()) {
                Refuse(errc::kInvalidArgument, "the stored GameData record is not a JSON object");
            }

            PurchaseAnswer answer;
            answer.operationId = request.operationId;
            answer.kind = request.kind;
            // Kind-specific limits are checked before any balance or view is touched.
            Plan plan = Decide(purchaseRules_, request, record, answer);
            if (request.kind == PurchaseKind::TradeAdvert) {
                SpendAdvertView(store, playerId, request.viewId);
            }

            const std::string reason = "purchase " + kind;
            // Applies one signed amount and notes it in the answer. Changes to the same currency
            // add up, while the balance is overwritten with the latest. A price of 100 followed by
            // a grant of 30 in one currency would report -70.
            auto change = [&](const Plan::Amount& amount, bool add) {
                auto rule = currencies_.find(amount.code);
                if (rule == currencies_.end()) {
                    Refuse(errc::kNotFound, fmt::format("there is no currency \"{}\"", amount.code));
                }
                auto changed = ApplyCurrencyChange(store, playerId, rule->second,
                                                   add ? amount.amount : -amount.amount, limits_.maxBalance,
                                                   nowMs, reason.c_str());
                // Covers a balance that would leave its allowed range. Throwing fails the whole
                // job, so prices already taken in this loop are undone.
                if (!changed.ok) {
                    Refuse(changed.error.code.c_str(), changed.error.message + "; nothing was bought");
                }
                answer.changes[amount.code] += changed.value.change;
                answer.balances[amount.code] = changed.value.balance;
            };
            // Prices go before grants, so granted goods can never help to pay for themselves.
            // Amounts of zero or less are skipped and leave no entry in the answer.
            for (const auto& price : plan.prices) {
                if (price.amount > 0) {
                    change(price, false);
                }
            }
            for (const auto& grant : plan.grants) {
                if (grant.amount > 0) {
                    change(grant, true);
                }
            }

            // Invalid UTF-8 in the record is replaced instead of making the dump throw, which the
            // catch below would not handle.
            std::string stored = record.dump(-1, ' ', false, json::error_handler_t::replace);
            if (stored.size() > limits_.maxValueBytes) {
                Refuse(errc::kLimitExceeded, "the GameData record would grow past its size limit");
            }
            store.PutPlayerData(playerId, kRecordKey, stored, nowMs);
            // This text is recorded with the operation id, so it must hold everything a repeat has
            // to answer.
            return Result<std::string>::Success(Protocol::Encode(answer));
        } catch (const Refusal& refusal) {
            return Result<std::string>::Failure(refusal.error);
        }
    });
    if (!once.ok) {
        return R::Failure(std::move(once.error));
    }
    // First calls and repeats both decode the recorded text, so they answer alike apart from the
    // repeated mark.
    R answer = Protocol::DecodePurchaseAnswer(once.value.answer);
    // By now the purchase has been applied, so this error means its answer is unreadable, not that
    // nothing was bought.
    if (!answer.ok) {
        spdlog::error("service: the stored answer of purchase {} does not decode: {}", request.operationId,
                      answer.error.Report());
        return R::Failure(errc::kInternal, "the purchase's stored answer cannot be read");
    }
    // On a repeat the job's decision did not run, so the request has not been compared with what
    // was bought. If an id bought skill 3 and comes back asking for skill 5, answering with skill
    // 3 would mislead the client.
    if (once.value.repeated) {
        // The id names one purchase: the same id for another skill or day is another purchase.
        if ((IsRepair(request.kind) && answer.value.skill != request.skill) ||
            (request.kind == PurchaseKind::Attendance && answer.value.day != request.day)) {
            return R::Failure(errc::kInvalidArgument,
                              fmt::format("the operation id \"{}\" was used for another purchase already",
                                          request.operationId));
        }
        answer.value.repeated = true;
    }
    return answer;
}

}  // namespace service
