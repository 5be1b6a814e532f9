#include "service/store/WriteQueue.h"

#include <algorithm>
#include <vector>

#include "service/store/Database.h"
#include "service/store/StoreError.h"
#include "service/store/StoreMetrics.h"
#include "service/store/WalSync.h"
#include "service/store/WriteRetry.h"

namespace service {

struct WriteQueue::Pending {
    Job job;
    /// The player whose row the job locks (PostgreSQL); -1 for a job of no one player.
    int64_t player = -1;
    std::mutex mutex;
    std::condition_variable doneSignal;
    bool done = false;
    std::optional<std::string> error;
    /// Transactions it was in that lost a race with another writer.
    int attempts = 0;
    std::chrono::steady_clock::time_point queuedAt = std::chrono::steady_clock::now();
};

WriteQueue::WriteQueue(const std::string& location, size_t maxBatch, size_t writers)
    : writers_(IsPostgresUrl(location) ? std::max<size_t>(writers, 1) : 1), maxBatch_(maxBatch) {
    // Every connection is open before the first thread starts, so a refused one leaves none running.
    for (auto& writer : writers_) {
        writer.db = OpenConnection(location, Connection::Access::ReadWrite);
        writer.store = std::make_unique<Store>(*writer.db);
    }
    if (auto* sqlite = dynamic_cast<Database*>(writers_.front().db.get())) {
        checkpointer_ = std::make_unique<WalCheckpointer>(*sqlite);
        sync_ = std::make_unique<WalSync>(*sqlite);
    }
    for (auto& writer : writers_) {
        writer.thread = std::thread([this, &writer] { WriterLoop(writer); });
    }
}

WriteQueue::~WriteQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    for (auto& writer : writers_) {
        writer.wake.notify_one();
    }
    for (auto& writer : writers_) {
        writer.thread.join();
    }
    // The last commits are answered once they are on the disk; then nothing writes the log.
    sync_.reset();
    checkpointer_.reset();
}

std::optional<std::string> WriteQueue::Run(size_t lane, Job job) {
    auto pending = std::make_shared<Pending>();
    pending->job = std::move(job);
    return Enqueue(lane, std::move(pending));
}

std::optional<std::string> WriteQueue::Run(Player player, Job job) {
    auto pending = std::make_shared<Pending>();
    pending->job = std::move(job);
    pending->player = player.id;
    return Enqueue(static_cast<size_t>(player.id), std::move(pending));
}

std::optional<std::string> WriteQueue::Enqueue(size_t lane, std::shared_ptr<Pending> pending) {
    Writer& writer = writers_[lane % writers_.size()];
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            return "the store is shutting down";
        }
        writer.queue.push_back(pending);
    }
    writer.wake.notify_one();
    std::unique_lock lock(pending->mutex);
    pending->doneSignal.wait(lock, [&] { return pending->done; });
    return pending->error;
}

void WriteQueue::WriterLoop(Writer& writer) {
    std::deque<std::shared_ptr<Pending>> batch;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            writer.wake.wait(lock, [&] { return stopping_ || !writer.queue.empty(); });
            if (writer.queue.empty()) {
                return;
            }
            while (!writer.queue.empty() && batch.size() < maxBatch_) {
                batch.push_back(std::move(writer.queue.front()));
                writer.queue.pop_front();
            }
        }
        StoreMetrics::Get().Batch(batch.size());
        RunBatch(writer, batch);
        batch.clear();
    }
}

bool WriteQueue::LockPlayers(Connection& db, const std::deque<std::shared_ptr<Pending>>& batch) {
    std::vector<int64_t> players;
    for (const auto& pending : batch) {
        if (pending->player >= 0) {
            players.push_back(pending->player);
        }
    }
    if (players.empty()) {
        return false;
    }
    std::sort(players.begin(), players.end());
    players.erase(std::unique(players.begin(), players.end()), players.end());
    std::string list = "{";
    for (int64_t id : players) {
        list += (list.size() > 1 ? "," : "") + std::to_string(id);
    }
    list += "}";
    // In id order, so that two transactions holding some of the same players never wait for each
    // other in a circle. NO KEY UPDATE leaves the key-share locks of foreign-key checks (a login's
    // new session) free to pass.
    db.BeginLockingRows("SELECT id FROM players WHERE id = ANY(?1::bigint[]) ORDER BY id FOR NO KEY UPDATE",
                        list);
    return true;
}

void WriteQueue::RunBatch(Writer& writer, std::deque<std::shared_ptr<Pending>>& batch) {
    Connection& db = *writer.db;
    Store& store = *writer.store;
    const bool postgres = db.Kind() == Connection::Dialect::Postgres;
    // Jobs of the open transaction, answered once it commits or fails.
    std::vector<std::shared_ptr<Pending>> inTransaction;
    auto rollBack = [&] {
        if (db.InTransaction()) {
            try {
                db.Execute("ROLLBACK");
            } catch (const StoreError&) {
                // The connection is in trouble; the next BEGIN reports it.
            }
        }
    };
    auto failTransaction = [&](const std::string& why) {
        rollBack();
        for (auto& pending : inTransaction) {
            Settle(*pending, "the store could not commit: " + why);
        }
        inTransaction.clear();
    };
    // The transaction lost a race with another writer: its jobs (and `current`, the one that met
    // the conflict) go back to the front of the batch, in their order, to run in a new one.
    auto retryTransaction = [&](std::shared_ptr<Pending> current, const std::string& why,
                                StoreMetrics::RetryCause cause) {
        StoreMetrics::Get().Retry(cause);
        rollBack();
        if (current) {
            inTransaction.push_back(std::move(current));
        }
        int attempts = 0;
        for (auto pending = inTransaction.rbegin(); pending != inTransaction.rend(); ++pending) {
            if (++(*pending)->attempts >= WriteRetry::kMaxAttempts) {
                Settle(**pending, "the store stayed too busy with other writers: " + why);
                continue;
            }
            attempts = std::max(attempts, (*pending)->attempts);
            batch.push_front(std::move(*pending));
        }
        inTransaction.clear();
        if (attempts > 0) {
            WriteRetry::BackOff(attempts);
        }
    };

    if (auto failed = sync_ ? sync_->Failure() : std::nullopt) {
        // The disk refused a flush: nothing more is committed on top of a log it may have lost.
        for (auto& pending : batch) {
            Settle(*pending, *failed);
        }
        batch.clear();
        return;
    }
    bool withSavepoints = false;
    while (!batch.empty()) {
        try {
            if (!postgres || !LockPlayers(db, batch)) {
                db.BeginLocked();
            }
        } catch (const StoreError& e) {
            if (e.RetryWhole()) {
                for (auto& pending : batch) {
                    inTransaction.push_back(std::move(pending));
                }
                batch.clear();
                retryTransaction(nullptr, e.what(), StoreMetrics::RetryCause::Begin);
                continue;
            }
            rollBack();
            for (auto& pending : batch) {
                Settle(*pending, std::string("the store could not start a transaction: ") + e.what());
            }
            batch.clear();
            return;
        }
        // A job alone in its transaction needs no savepoint: the transaction is its own. On
        // PostgreSQL a savepoint costs two round trips, so a batch runs first without them; should
        // one of its jobs refuse or fail, the batch runs again with them.
        const bool savepoints = batch.size() > 1 && (!postgres || withSavepoints);
        while (!batch.empty()) {
            auto pending = std::move(batch.front());
            batch.pop_front();
            std::optional<std::string> jobError;
            bool lostRace = false;
            bool keep = false;
            try {
                if (savepoints) {
                    db.Execute("SAVEPOINT job");
                }
                keep = pending->job(store);
            } catch (const StoreError& e) {
                jobError = e.what();
                lostRace = e.RetryWhole();
            } catch (const std::exception& e) {
                jobError = e.what();
            }
            if (lostRace) {
                retryTransaction(std::move(pending), *jobError, StoreMetrics::RetryCause::Statement);
                break;
            }
            if (!db.InTransaction()) {
                // SQLite gave up the whole transaction (disk full, I/O error): everything in it is
                // gone, including the jobs before this one.
                Settle(*pending, jobError.value_or("the transaction was lost"));
                failTransaction(jobError.value_or("the transaction was lost"));
                break;
            }
            if (!savepoints) {
                if (keep && !jobError) {
                    inTransaction.push_back(std::move(pending));
                    continue;
                }
                rollBack();
                if (inTransaction.empty() && batch.empty()) {
                    // Nothing of it is kept; a refusal is still an answer.
                    Settle(*pending, jobError);
                    break;
                }
                // The others' changes went with it: all of them run again, each in a savepoint.
                batch.push_front(std::move(pending));
                for (auto done = inTransaction.rbegin(); done != inTransaction.rend(); ++done) {
                    batch.push_front(std::move(*done));
                }
                inTransaction.clear();
                withSavepoints = true;
                break;
            }
            try {
                if (!keep || jobError) {
                    db.Execute("ROLLBACK TO job");
                }
                db.Execute("RELEASE job");
            } catch (const StoreError& e) {
                if (e.RetryWhole()) {
                    retryTransaction(std::move(pending), e.what(), StoreMetrics::RetryCause::Release);
                    break;
                }
                Settle(*pending, jobError.value_or(e.what()));
                failTransaction(e.what());
                break;
            }
            if (jobError) {
                Settle(*pending, jobError);
            } else {
                inTransaction.push_back(std::move(pending));
            }
        }
        if (!db.InTransaction()) {
            continue;
        }
        try {
            db.Execute("COMMIT");
        } catch (const StoreError& e) {
            if (e.RetryWhole()) {
                retryTransaction(nullptr, e.what(), StoreMetrics::RetryCause::Commit);
            } else {
                failTransaction(e.what());
            }
            continue;
        }
        Acknowledge(inTransaction);
        withSavepoints = false;
    }
}

void WriteQueue::Acknowledge(std::vector<std::shared_ptr<Pending>>& committed) {
    if (committed.empty()) {
        return;
    }
    if (!sync_) {
        // PostgreSQL's COMMIT returns once the commit is on its disk.
        for (auto& pending : committed) {
            Settle(*pending, std::nullopt);
        }
        committed.clear();
        return;
    }
    sync_->AfterFlush([jobs = std::move(committed)](const std::optional<std::string>& error) {
        for (const auto& pending : jobs) {
            Settle(*pending, error);
        }
    });
    committed.clear();
}

void WriteQueue::Settle(Pending& pending, std::optional<std::string> error) {
    StoreMetrics::Get().Settled(std::chrono::steady_clock::now() - pending.queuedAt, error.has_value());
    std::lock_guard lock(pending.mutex);
    pending.error = std::move(error);
    pending.done = true;
    pending.doneSignal.notify_one();
}

}  // namespace service
