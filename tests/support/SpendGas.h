#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "game/backend/BackendManager.h"
#include "game/state/Managers.h"
#include "service/client/BackendClient.h"

namespace test {

/// Spends `amount` fire gas (a multiple of 5) on the service as a player can: by starting days
/// (5 gas, 10 boosted) and giving each up at once; a new player's first day is the free guided
/// one and spends nothing, so it is given up too and not counted. `stepUntil` runs frames until
/// its condition holds; the wallet is asked for again afterwards, so the game shows the new
/// balance.
inline bool SpendGas(int amount, const std::function<bool(std::function<bool()>)>& stepUntil) {
    if (amount % 5 != 0) {
        return false;
    }
    static int spends = 0;
    service::BackendClient& client = Managers::Backend().client();
    int freeDays = 0;
    while (amount > 0) {
        bool done = false;
        bool ok = false;
        int64_t change = 0;
        client.StartDay(
            "spend-" + std::to_string(++spends), amount >= 10,
            [&](const service::Result<service::DayStarted>& started) {
                if (!started.ok) {
                    done = true;
                    return;
                }
                if (auto spent = started.value.changes.find("FG"); spent != started.value.changes.end()) {
                    change = spent->second;
                }
                client.AbandonDay(started.value.dayId, [&](const service::Result<service::DayAbandoned>& r) {
                    ok = r.ok;
                    done = true;
                });
            });
        if (!stepUntil([&] { return done; }) || !ok || (change == 0 && ++freeDays > 1)) {
            return false;
        }
        amount += static_cast<int>(change);
    }
    Managers::Backend().GetVirtualCurrencies();
    return stepUntil([] { return Managers::Backend().pendingCalls() == 0; });
}

}  // namespace test
