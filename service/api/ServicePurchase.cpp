// Service::Purchase: one purchase settled in one write job. The price and the limits come from the
// title data and the player's state, never from the request.

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <cmath>
#include <functional>
#include <vector>

#include "service/api/Balances.h"
#include "service/api/PlayerState.h"
#include "service/api/Protocol.h"
#include "service/api/Service.h"

namespace service {

namespace {

// Settles a purchase in three stages: plan, balances, record. Purchase checks the request's form
// and gives ApplyOnce a job; in it Decide reads the title-data constants, edits the job's copy of
// the player's state and returns a Plan of prices and grants. The job then applies the plan to the
// balances and saves the state. The helpers refuse by throwing a Refusal, which the job catches
// and turns into a failed result. The answer leaves the job as encoded text and is decoded outside
// it, so first and repeated calls come back by the same path.
constexpr int64_t kMaxAmount = 2'147'483'647;
constexpr const char* kGold = "BG";
constexpr const char* kGem = "BD";
constexpr const char* kGas = "FG";

// Indexes of the title-data constants a purchase reads.
constexpr int kRepairPriceDefault = 100;
constexpr int kRepairPriceUpper = 101;
constexpr int kGasForGold = 102;
constexpr int kGasForAdvert = 103;
constexpr int kGoldPerTrade = 104;
constexpr int kRepairTargetPrice = 113;
constexpr int kGemPerTrade = 114;
constexpr int kGasForGem = 116;

/// A refusal decided inside the job; the job rolls back and answers it.
struct Refusal {
    Error error;
};

// Callers go on as if their check had passed, since this does not return. Call it only beneath the
// job's try block: Refusal does not derive from std::exception, so a handler for that type would
// miss it.
[[noreturn]] void Refuse(const char* code, std::string message) {
    throw Refusal{Error{code, std::move(message)}};
}

/// What one purchase takes and gives, and how it changes the record.
struct Plan {
    // The amount carries no direction: the list it stands in decides that, and the job negates
    // prices when it applies them.
    struct Amount {
        const char* code;
        int64_t amount;
    };
    std::vector<Amount> prices;
    std::vector<Amount> grants;
};

// Returns the constant with its fraction, for a price that is calculated before it is truncated.
double Exact(const PurchaseRules& rules, int index, const char* what) {
    auto found = rules.constants.find(index);
    if (found == rules.constants.end()) {
        Refuse(errc::kNotFound, fmt::format("the title data give no {} (TitleData index {})", what, index));
    }
    return found->second;
}

/// A price or an amount as a whole number of currency: truncated, and refused unless it is a finite
/// number from 0 to the balance ceiling (so no conversion can overflow).
int64_t Whole(double value, const char* what) {
    // The finite test comes first because NaN passes both comparisons. The range is tested before
    // truncation, so -0.5 is refused rather than becoming 0, and 2147483647.5 is refused rather
    // than becoming the ceiling.
    if (!std::isfinite(value) || value < 0 || value > static_cast<double>(kMaxAmount)) {
        Refuse(errc::kInternal,
               fmt::format("the {} ({}) is not an amount from 0 to {}", what, value, kMaxAmount));
    }
    return static_cast<int64_t>(std::trunc(value));
}

int64_t Constant(const PurchaseRules& rules, int index, const char* what) {
    return Whole(Exact(rules, index, what), what);
}

// Amounts of 0 or less are left out, so a gift of 100 gold and nothing else adds one grant. A gift
// without a positive amount adds none, yet the caller still marks it taken.
void AddGift(Plan& plan, const PurchaseRules::Gift& gift) {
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
    // A view of another player gets the same answer as a missing one, so the answer does not tell
    // that the id exists.
    if (!view || view->playerId != playerId) {
        Refuse(errc::kNotFound, "there is no such advert view");
    }
    if (view->kind != AdvertKindName(AdvertKind::Firegas)) {
        Refuse(errc::kInvalidArgument, "an advert trade is paid by a view of the fire-gas advert");
    }
    if (view->outcome != "earned" || view->claimed) {
        Refuse(errc::kConflict, "this advert view has not earned a reward");
    }
    // Written before the fire gas is granted; if that grant is refused, the rollback takes this
    // mark back too.
    store.SetAdvertClaimed(viewId);
}

/// A title skill below its maximum, drawn with the title skills' weights (a weight of 0 is never
/// drawn); the system's random source decides.
int DrawSkill(const StateRules& rules, const PlayerState& state, const std::function<uint64_t()>& bits) {
    // Only drawable skills enter `open` and `sum`, so the share of a skill at its maximum passes
    // to the others. With weights 5, 3 and 2 and the second skill at its maximum, the sum is 7 and
    // the chances are 5/7 and 2/7.
    std::vector<std::pair<int, double>> open;
    double sum = 0;
    for (const auto& [skill, max] : rules.maxLevels) {
        auto level = state.levels.find(skill);
        const int64_t current = level == state.levels.end() ? 0 : level->second;
        // Each skill in maxLevels needs an entry in weights; `at` throws for one without.
        const double weight = rules.weights.at(skill);
        if (current < max && weight > 0) {
            open.emplace_back(skill, weight);
            sum += weight;
        }
    }
    // Also the outcome when the skills still below their maximum all have weight 0. Past this
    // check `open` has an element, which the last return relies on.
    if (open.empty()) {
        Refuse(errc::kLimitReached, "every repair skill is at its maximum level");
    }
    uint64_t raw = 0;
    try {
        raw = bits();
    } catch (const std::runtime_error& e) {
        Refuse(errc::kInternal, fmt::format("no skill could be drawn: {}", e.what()));
    }
    // 53 random bits make a double uniform in [0, 1); the first running total above the point wins.
    const double point = static_cast<double>(raw >> 11) * 0x1.0p-53 * sum;
    // With open weights 5 and 2 and a point of 5.6, the first total, 5, is not above the point,
    // but the second, 7, is, so the second skill is drawn.
    double running = 0;
    for (const auto& [skill, weight] : open) {
        running += weight;
        if (point < running) {
            return skill;
        }
    }
    // Fallback for a point that no running total exceeds.
    return open.back().first;
}

/// Decides the purchase against the player's state and changes `state` as it will be stored.
Plan Decide(const PurchaseRules& rules, const StateRules& stateRules, const PurchaseRequest& request,
            PlayerState& state, PurchaseAnswer& answer, const std::function<uint64_t()>& bits) {
    // `state` is the job's own copy and is saved only after the balances have changed, so edits
    // made before a refusal are dropped with it.
    Plan plan;
    switch (request.kind) {
        case PurchaseKind::RepairRandom:
        case PurchaseKind::RepairTarget: {
            const int skill = request.kind == PurchaseKind::RepairRandom ? DrawSkill(stateRules, state, bits)
                                                                         : static_cast<int>(request.skill);
            // A drawn skill comes from maxLevels and is below its maximum, so the two refusals
            // that follow concern the skill a targeted repair names.
            auto max = stateRules.maxLevels.find(skill);
            if (max == stateRules.maxLevels.end()) {
                Refuse(errc::kNotFound, fmt::format("the title data have no TitleSkill_{}", skill));
            }
            // Levels were range-checked when the state was read, so the sum is small.
            const int64_t total = state.TotalLevels();
            // A skill without a stored level gets an entry of 0 here.
            const int64_t level = state.levels[skill];
            if (level >= max->second) {
                Refuse(errc::kLimitReached,
                       fmt::format("repair skill {} is at its maximum level {}", skill, max->second));
            }
            if (request.kind == PurchaseKind::RepairRandom) {
                // The price grows with every level bought, whichever way it was bought.
                const double upper = Exact(rules, kRepairPriceUpper, "repair price step");
                // Step and base keep their fractions until the price is complete: a step of 2.5, a
                // base of 10 and 3 levels bought give 17.5, charged as 17. Truncating the step
                // first would give 16. With no levels bought the price is the base alone.
                const double base = Exact(rules, kRepairPriceDefault, "first repair price");
                plan.prices.push_back(
                    {kGold, Whole(upper * static_cast<double>(total) + base, "random repair price")});
            } else {
                // The targeted price is the same at every level.
                plan.prices.push_back({kGem, Constant(rules, kRepairTargetPrice, "targeted repair price")});
            }
            state.levels[skill] = level + 1;
            answer.skill = skill;
            answer.level = level + 1;
            // Copied after the raise, so the answer lists the new level along with the others.
            for (const auto& [k, v] : state.levels) {
                answer.levels[k] = v;
            }
            break;
        }
        case PurchaseKind::TradeGold:
        case PurchaseKind::TradeGem:
        case PurchaseKind::TradeAdvert: {
            // A reference into `state`, so the one check and the one decrement below serve all
            // three trades and change the counter that is saved.
            int64_t& left = request.kind == PurchaseKind::TradeGold  ? state.tradeGoldLeft
                            : request.kind == PurchaseKind::TradeGem ? state.tradeGemLeft
                                                                     : state.tradeAdvertLeft;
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
                // No price is planned: the job spends the advert view instead, once this function
                // has accepted the trade.
                plan.grants.push_back({kGas, Constant(rules, kGasForAdvert, "fire gas of an advert trade")});
            }
            left -= 1;
            answer.usesLeft = left;
            break;
        }
        case PurchaseKind::DailyBox: {
            if (!rules.dailyBox) {
                Refuse(errc::kNotFound, "the title data give no \"DailyBox\"");
            }
            if (state.dailyBoxTaken) {
                Refuse(errc::kLimitReached, "today's daily box has been taken");
            }
            AddGift(plan, *rules.dailyBox);
            state.dailyBoxTaken = true;
            break;
        }
        case PurchaseKind::Attendance: {
            if (state.attendanceTaken) {
                Refuse(errc::kLimitReached, "today's attendance gift has been taken");
            }
            const int64_t current = state.attendanceDay;
            // The request's day only confirms which gift the caller expects; the stored day
            // selects it. A caller still showing day 3 when the state is at day 4 is refused
            // instead of being given another gift.
            if (request.day != current) {
                Refuse(errc::kInvalidArgument,
                       fmt::format("the current attendance day is {}, not {}", current, request.day));
            }
            auto gift = rules.attendance.find(current);
            if (gift == rules.attendance.end()) {
                Refuse(errc::kNotFound, fmt::format("the title data give no attendance day {}", current));
            }
            AddGift(plan, gift->second);
            state.attendanceTaken = true;
            // Purchase compares this day with the request's when the operation id is repeated.
            answer.day = current;
            break;
        }
    }
    return plan;
}

}  // namespace

Result<PurchaseAnswer> Service::Purchase(int64_t playerId, const PurchaseRequest& request) {
    using R = Result<PurchaseAnswer>;
    if (request.kind == PurchaseKind::TradeAdvert &&
        (request.viewId.size() != 32 ||
         request.viewId.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)) {
        return R::Failure(errc::kInvalidArgument,
                          "an advert trade names its advert view (32 hexadecimal characters)");
    }
    // Also keeps the conversion to int in Decide within range. A random repair ignores the
    // request's skill.
    if (request.kind == PurchaseKind::RepairTarget && (request.skill < 0 || request.skill > 15)) {
        return R::Failure(errc::kInvalidArgument, "a repair purchase names a skill from 0 to 15");
    }
    const std::string kind(PurchaseKindName(request.kind));
    // One clock reading serves Load, the currency changes and Save, so a job that runs across
    // midnight still works with a single moment.
    const int64_t nowMs = NowMs();
    auto once = ApplyOnce(playerId, request.operationId, kind, [&](Store& store) -> Result<std::string> {
        try {
            auto loaded = PlayerState::Load(store, playerId, stateRules_, nowMs);
            if (!loaded.ok) {
                return Result<std::string>::Failure(std::move(loaded.error));
            }
            PlayerState state = std::move(loaded.value);

            PurchaseAnswer answer;
            answer.operationId = request.operationId;
            answer.kind = request.kind;
            // Decide is given no store, so a refusal from it comes before any balance or advert
            // view has been touched.
            Plan plan =
                Decide(purchaseRules_, stateRules_, request, state, answer, [this] { return DrawBits(); });
            if (request.kind == PurchaseKind::TradeAdvert) {
                SpendAdvertView(store, playerId, request.viewId);
            }

            const std::string reason = "purchase " + kind;
            auto change = [&](const Plan::Amount& amount, bool add) {
                auto rule = currencies_.find(amount.code);
                if (rule == currencies_.end()) {
                    Refuse(errc::kNotFound, fmt::format("there is no currency \"{}\"", amount.code));
                }
                auto changed =
                    ApplyCurrencyChange(store, playerId, rule->second, add ? amount.amount : -amount.amount,
                                        limits_.maxBalance, nowMs, reason.c_str());
                if (!changed.ok) {
                    Refuse(changed.error.code.c_str(), changed.error.message + "; nothing was bought");
                }
                // Changes add up while the balance is overwritten: if one currency were charged
                // 100 and granted 30, the answer would show -70 and the balance after the grant.
                answer.changes[amount.code] += changed.value.change;
                answer.balances[amount.code] = changed.value.balance;
            };
            // Prices go first, so a grant cannot help to pay for its own purchase. A price of 0
            // changes nothing, and its currency is then absent from the answer unless a grant adds
            // it.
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

            PlayerState::Save(store, playerId, state, nowMs);
            return Result<std::string>::Success(Protocol::Encode(answer));
        } catch (const Refusal& refusal) {
            // Only a Refusal becomes an answer here; any other exception passes on to ApplyOnce.
            return Result<std::string>::Failure(refusal.error);
        }
    });
    if (!once.ok) {
        return R::Failure(std::move(once.error));
    }
    R answer = Protocol::DecodePurchaseAnswer(once.value.answer);
    if (!answer.ok) {
        spdlog::error("service: the stored answer of purchase {} does not decode: {}", request.operationId,
                      answer.error.Report());
        return R::Failure(errc::kInternal, "the purchase's stored answer cannot be read");
    }
    // A random repair is not compared, because its skill was drawn and the request has none to
    // match.
    if (once.value.repeated) {
        // The id names one purchase: the same id for another skill or day is another purchase.
        if ((request.kind == PurchaseKind::RepairTarget && answer.value.skill != request.skill) ||
            (request.kind == PurchaseKind::Attendance && answer.value.day != request.day)) {
            return R::Failure(errc::kInvalidArgument,
                              fmt::format("the operation id \"{}\" was used for another purchase already",
                                          request.operationId));
        }
        // Tells the caller that the balances and levels are those of the first settlement, which
        // may have changed since.
        answer.value.repeated = true;
    }
    return answer;
}

}  // namespace service
