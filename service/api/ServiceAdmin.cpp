// The operator's tools: looking a player up, correcting a balance, ending sessions, and a player's
// data handed over or deleted on request.

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "service/api/Balances.h"
#include "service/api/Protocol.h"
#include "service/api/Service.h"
#include "service/api/StorageFailure.h"
#include "service/store/ReadPool.h"
#include "service/store/Store.h"
#include "service/store/StoreAdmin.h"
#include "service/store/StoreError.h"
#include "service/store/WriteQueue.h"

namespace service {

using nlohmann::json;

namespace {

// Looks up, corrects, exports and deletes player accounts on an operator's behalf. Reads of one
// player's rows go through ReadPlayer, which borrows a read connection, confirms the account
// exists and turns the callback's JSON into text. Ending sessions and deleting a player run as
// jobs on the write queue, which check the account again inside the job and hand their outcome
// back through a captured result. Balance corrections go through ApplyOnce instead, so a repeated
// operation id gets the recorded answer. Store errors on the read side and failed write jobs both
// come back as storage failures rather than exceptions.
constexpr int64_t kMaxLedgerRows = 10000;
// Counted in bytes, so text with multi-byte characters reaches the bound with fewer than 200
// characters.
constexpr size_t kMaxReasonBytes = 200;
// Both kinds are stored with the operation id, so rows already written keep the former text if one
// is changed here.
constexpr const char* kGrantKind = "admin_grant";
constexpr const char* kTakeBackKind = "admin_take_back";

template <typename T>
Result<T> NoSuchPlayer(int64_t playerId) {
    return Result<T>::Failure(errc::kNotFound, fmt::format("there is no player {}", playerId));
}

/// Text fit for a ledger row and a log line: no control characters, so a reason cannot forge
/// another line.
std::optional<std::string> CheckNote(const std::string& text, const char* what, size_t maxBytes) {
    // Empty text is refused too, so a correction's ledger row names both a reason and an operator.
    if (text.empty() || text.size() > maxBytes) {
        return fmt::format("{} must have 1 to {} bytes", what, maxBytes);
    }
    // Unsigned matters here: where char is signed, a UTF-8 byte such as 0xC3 would read as -61,
    // fall below 0x20 and be refused as a control character.
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) {
            return fmt::format("{} may not hold control characters", what);
        }
    }
    return std::nullopt;
}

/// A read of one player's rows on a read connection; not_found when the account is gone.
template <typename Read>
Result<std::string> ReadPlayer(ReadPool& readers, int64_t playerId, const char* what, Read read) {
    try {
        // The connection is held until the callback has finished, so a callback must not acquire
        // another: with the pool exhausted it would wait while keeping this one.
        auto reader = readers.Acquire();
        StoreAdmin admin((*reader).Db());
        // Looked up first so that a missing account is told apart from an account that merely has
        // no rows.
        auto player = admin.FindPlayerById(playerId);
        if (!player) {
            return NoSuchPlayer<std::string>(playerId);
        }
        return Result<std::string>::Success(read(admin, *player).dump());
    } catch (const StoreError& e) {
        return StorageFailure<std::string>(what, e.what());
    }
}

json PlayerJson(const StoredPlayer& player) {
    // Written as text because JSON readers that keep numbers as doubles are exact only up to 2^53,
    // while ids are 64-bit.
    return {{"playerId", std::to_string(player.id)},
            {"customId", player.customId},
            {"createdMs", player.createdMs}};
}

}  // namespace

Result<int64_t> Service::FindPlayerId(const std::string& customId) {
    try {
        auto reader = readers_->Acquire();
        if (auto id = reader->FindPlayer(customId)) {
            return Result<int64_t>::Success(*id);
        }
        return Result<int64_t>::Failure(errc::kNotFound, "no account has this custom identifier");
    } catch (const StoreError& e) {
        return StorageFailure<int64_t>("finding a player", e.what());
    }
}

// Joins two separate steps, the stored rows and then GetInventory, so a change landing between
// them can show in the balances but not in the rest.
Result<std::string> Service::DescribePlayer(int64_t playerId) {
    auto described = ReadPlayer(*readers_, playerId, "describing a player",
                                [&](StoreAdmin& admin, const StoredPlayer& player) {
                                    json answer = PlayerJson(player);
                                    answer["sessions"] = admin.CountSessions(playerId);
                                    answer["state"] = admin.State(playerId);
                                    // Starts as an object so a player without records yields {}
                                    // rather than null.
                                    json records = json::object();
                                    const json data = admin.PlayerData(playerId);
                                    for (const auto& [key, entry] : data.items()) {
                                        // Keeps just the value of each entry, where the export
                                        // keeps entries whole. The data is const, so this lookup
                                        // cannot add a missing key: each entry must hold "value".
                                        records[key] = entry["value"];
                                    }
                                    answer["records"] = std::move(records);
                                    answer["days"] = admin.Days(playerId, false);
                                    return answer;
                                });
    // Returning here keeps an unknown id from reaching GetInventory, which may create balances.
    if (!described.ok) {
        return described;
    }
    // Balances as the player would see them now: made on first sight, recharge credited.
    auto inventory = GetInventory(playerId);
    if (!inventory.ok) {
        return Result<std::string>::Failure(std::move(inventory.error));
    }
    json answer = json::parse(described.value);
    json balances = json::array();
    for (const auto& [code, balance] : inventory.value.currencies) {
        balances.push_back({{"code", code}, {"balance", balance.balance}});
    }
    answer["balances"] = std::move(balances);
    return Result<std::string>::Success(answer.dump());
}

Result<std::string> Service::PlayerLedger(int64_t playerId, int64_t limit) {
    // Checked before a connection is taken. The export calls Ledger directly and is not held to
    // this bound.
    if (limit < 1 || limit > kMaxLedgerRows) {
        return Result<std::string>::Failure(errc::kInvalidArgument,
                                            fmt::format("the limit must be 1 to {}", kMaxLedgerRows));
    }
    return ReadPlayer(*readers_, playerId, "reading a ledger",
                      [&](StoreAdmin& admin, const StoredPlayer& player) {
                          json answer = PlayerJson(player);
                          answer["ledger"] = admin.Ledger(playerId, limit);
                          return answer;
                      });
}

Result<CurrencyChange> Service::AdminChangeCurrency(int64_t playerId, const AdminGrant& grant,
                                                    bool takeBack) {
    using R = Result<CurrencyChange>;
    auto found = currencies_.find(grant.code);
    if (found == currencies_.end()) {
        return R::Failure(errc::kNotFound, fmt::format("there is no currency \"{}\"", grant.code));
    }
    // Zero and negative amounts must stop here because the sign is applied later: a take-back of
    // -5 would be negated to +5 and become a grant. The bounds also keep that negation from
    // overflowing.
    if (grant.amount <= 0 || grant.amount > limits_.maxBalance) {
        return R::Failure(errc::kInvalidArgument,
                          fmt::format("the amount must be a whole number from 1 to {}", limits_.maxBalance));
    }
    if (auto problem = CheckNote(grant.reason, "the reason", kMaxReasonBytes)) {
        return R::Failure(errc::kInvalidArgument, *problem);
    }
    if (auto problem = CheckNote(grant.operatorName, "the operator's name", 64)) {
        return R::Failure(errc::kInvalidArgument, *problem);
    }
    const CurrencyRule& rule = found->second;
    const int64_t nowMs = NowMs();
    // For example, a take-back by "kim" for "duplicate" is stored as "take-back by kim:
    // duplicate". The job borrows this string by reference, so it has to outlive the ApplyOnce
    // call.
    const std::string ledgerReason =
        fmt::format("{} by {}: {}", takeBack ? "take-back" : "grant", grant.operatorName, grant.reason);
    // Named apart from the player's own ids, so no player call can stand in for an operator's.
    auto once = ApplyOnce(playerId, grant.operationId, takeBack ? kTakeBackKind : kGrantKind,
                          [&](Store& store) -> Result<std::string> {
                              using S = Result<std::string>;
                              // Checked inside the job, so the check and the change share one
                              // transaction. A refusal returned from here rolls back.
                              if (!StoreAdmin(store.Db()).FindPlayerById(playerId)) {
                                  return NoSuchPlayer<std::string>(playerId);
                              }
                              // The direction is carried by the sign alone: 50 is passed as 50 for
                              // a grant and as -50 for a take-back.
                              auto changed = ApplyCurrencyChange(
                                  store, playerId, rule, takeBack ? -grant.amount : grant.amount,
                                  limits_.maxBalance, nowMs, ledgerReason.c_str());
                              if (!changed.ok) {
                                  return S::Failure(std::move(changed.error));
                              }
                              return S::Success(Protocol::Encode(changed.value));
                          });
    if (!once.ok) {
        return R::Failure(std::move(once.error));
    }
    // First calls and repeats both decode the recorded text, so they give the same answer.
    // Refusals have already returned, hence the fixed 200.
    return Protocol::DecodeCurrencyChange(WireResponse{200, once.value.answer});
}

Result<int64_t> Service::RevokeSessions(int64_t playerId) {
    using R = Result<int64_t>;
    R result;
    auto failed = writer_->Run(WriteQueue::Player{playerId}, [&](Store& store) {
        StoreAdmin admin(store.Db());
        if (!admin.FindPlayerById(playerId)) {
            // Nothing has been changed yet, so the job ends with false and the not_found travels
            // in `result`, not in `failed`.
            result = NoSuchPlayer<int64_t>(playerId);
            return false;
        }
        result = R::Success(admin.DeleteSessions(playerId));
        return true;
    });
    // Tested before `result`, which may already hold a success from a job whose write then failed.
    if (failed) {
        return StorageFailure<int64_t>("revoking sessions", *failed);
    }
    return result;
}

Result<std::string> Service::ExportPlayer(int64_t playerId) {
    return ReadPlayer(
        *readers_, playerId, "exporting a player", [&](StoreAdmin& admin, const StoredPlayer& player) {
            json document = {{"format", "bungeo-player-export"}, {"version", 1}, {"exportedMs", NowMs()}};
            document["player"] = PlayerJson(player);
            document["sessions"] = admin.CountSessions(playerId);
            document["records"] = admin.PlayerData(playerId);
            document["state"] = admin.State(playerId);
            // Balances as the store holds them, without the GetInventory step that DescribePlayer
            // takes to bring them up to date.
            document["balances"] = admin.Balances(playerId);
            // The largest 64-bit limit, so the export is not cut to the newest rows.
            document["ledger"] = admin.Ledger(playerId, INT64_MAX);
            document["operations"] = admin.Operations(playerId);
            document["advertViews"] = admin.AdvertViews(playerId);
            document["days"] = admin.Days(playerId, true);
            return document;
        });
}

Result<int64_t> Service::DeletePlayer(int64_t playerId) {
    using R = Result<int64_t>;
    R result;
    auto failed = writer_->Run(WriteQueue::Player{playerId}, [&](Store& store) {
        StoreAdmin admin(store.Db());
        // A second delete of the same player therefore answers not_found rather than a count of
        // zero.
        if (!admin.FindPlayerById(playerId)) {
            result = NoSuchPlayer<int64_t>(playerId);
            return false;
        }
        result = R::Success(admin.DeletePlayer(playerId));
        return true;
    });
    // As in RevokeSessions, a failed write overrides the count the job may already have stored.
    if (failed) {
        return StorageFailure<int64_t>("deleting a player", *failed);
    }
    return result;
}

}  // namespace service
