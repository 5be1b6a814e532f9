/*
 * Runs a body of store work between BEGIN and COMMIT; a lost race is rolled back before the pause,
 * so the transaction is not held open during the sleep. The body may run many times, so whatever
 * it changes outside the database must stand being repeated.
 */
#include "service/store/WriteRetry.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

#include "service/store/StoreError.h"

namespace service {

void WriteRetry::BackOff(int attempt) {
    thread_local std::minstd_rand random(std::random_device{}());
    // The bound is 1000 us for attempt 1 and 64,000 for attempt 7; from attempt 8 the 128,000 is
    // cut to 100,000. Capping the shift at 10 keeps it in range for large attempts.
    const int64_t boundUs = std::min<int64_t>(int64_t{1000} << std::min(attempt - 1, 10), 100'000);
    std::uniform_int_distribution<int64_t> pause(0, boundUs);
    std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
}

void InWriteTransaction(Connection& db, const std::function<void()>& body) {
    for (int attempt = 1;; ++attempt) {
        try {
            db.BeginWrite();
            body();
            db.Execute("COMMIT");
            return;
        } catch (const StoreError& e) {
            if (db.InTransaction()) {
                try {
                    db.Execute("ROLLBACK");
                } catch (const StoreError&) {
                    // The connection is in trouble; the next BEGIN reports it.
                }
            }
            if (!e.RetryWhole() || attempt >= WriteRetry::kMaxAttempts) {
                throw;
            }
        } catch (...) {
            if (db.InTransaction()) {
                try {
                    db.Execute("ROLLBACK");
                } catch (const StoreError&) {
                    // The body's own failure is the one to report; the next BEGIN reports this.
                }
            }
            throw;
        }
        WriteRetry::BackOff(attempt);
    }
}

}  // namespace service
