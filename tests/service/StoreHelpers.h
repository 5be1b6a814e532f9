#pragma once

// Test-only changes made straight in a service's store, beside a running service: a grant of
// currency (the player protocol has no call that mints) and edits of a player's state, for
// arranging a scene or planting a damaged value.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "service/api/Balances.h"
#include "service/api/PlayerState.h"
#include "service/store/Connection.h"
#include "service/store/Store.h"
#include "service/store/WriteRetry.h"

namespace service::testing {

/// Adds `amount` of `code` to the player's balance with its ledger row (reason "test grant"), or
/// answers the refusal (the balance ceiling) and changes nothing.
inline Result<CurrencyChange> GrantCurrency(const std::string& location, int64_t playerId,
                                            const std::string& code, int64_t amount, int64_t nowMs) {
    auto db = OpenConnection(location, Connection::Access::ReadWrite);
    Result<CurrencyChange> result =
        Result<CurrencyChange>::Failure("not_found", "there is no currency " + code);
    try {
        InWriteTransaction(*db, [&] {
            Store store(*db);
            for (const CurrencyRule& rule : store.LoadCurrencies()) {
                if (rule.code == code) {
                    result = ApplyCurrencyChange(store, playerId, rule, amount, 2'147'483'647, nowMs,
                                                 "test grant");
                    if (!result.ok) {
                        throw std::runtime_error("refused");
                    }
                    return;
                }
            }
        });
    } catch (const std::runtime_error&) {
        // The refusal rolled the transaction back; `result` says why.
    }
    return result;
}

/// The rules the store's title data give.
inline StateRules StoredRules(Store& store) {
    std::vector<std::string> problems;
    return StateRules::Read(store.LoadTitleData(), problems);
}

/// Loads the player's state as the service would at `nowMs`, lets `edit` change it and stores it.
inline void EditState(const std::string& location, int64_t playerId, int64_t nowMs,
                      const std::function<void(PlayerState&)>& edit) {
    auto db = OpenConnection(location, Connection::Access::ReadWrite);
    InWriteTransaction(*db, [&] {
        Store store(*db);
        auto state = PlayerState::Load(store, playerId, StoredRules(store), nowMs);
        if (!state.ok) {
            throw std::runtime_error("the state did not load: " + state.error.Report());
        }
        edit(state.value);
        PlayerState::Save(store, playerId, state.value, nowMs);
    });
}

/// Sets one title skill's stored level to `level` (a value nothing of ours would write), after the
/// service has made the state.
inline void PlantLevel(const std::string& location, int64_t playerId, int skill, const std::string& level) {
    auto db = OpenConnection(location, Connection::Access::ReadWrite);
    InWriteTransaction(*db, [&] {
        auto read = db->Prepare("SELECT levels FROM player_state WHERE player_id = ?1");
        read.Bind(1, playerId);
        if (!read.Step()) {
            throw std::runtime_error("the player has no stored state yet");
        }
        std::string text = "," + read.ColumnText(0);
        const std::string key = "," + std::to_string(skill) + ":";
        const size_t at = text.find(key);
        if (at == std::string::npos) {
            throw std::runtime_error("the stored state has no level of skill " + std::to_string(skill));
        }
        const size_t start = at + key.size();
        const size_t end = std::min(text.find(',', start), text.size());
        text.replace(start, end - start, level);
        db->Prepare("UPDATE player_state SET levels = ?2 WHERE player_id = ?1")
            .Bind(1, playerId)
            .Bind(2, text.substr(1))
            .Run();
    });
}

}  // namespace service::testing
