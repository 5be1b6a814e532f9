#pragma once

#include <functional>

#include "service/store/Connection.h"

namespace service {

/// How a write transaction that lost a race with another writer (another server on the same
/// PostgreSQL database) runs again: from its start, after a random pause whose bound doubles with
/// each attempt, so writers that collided do not collide again in step.
struct WriteRetry {
    /// Attempts in all before the loser reports the conflict as a storage failure.
    static constexpr int kMaxAttempts = 40;
    /// Sleeps before repeat number `attempt` (from 1): up to 1 ms at first, at most 100 ms.
    static void BackOff(int attempt);
};

/// Runs `body` in one write transaction on `db` and commits it, running the whole of it again
/// while it loses races (StoreError::RetryWhole) and attempts remain. Anything else rolls the
/// transaction back and is thrown on.
void InWriteTransaction(Connection& db, const std::function<void()>& body);

}  // namespace service
