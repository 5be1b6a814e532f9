#include "service/store/WriteQueue.h"

#include <algorithm>
#include <vector>

#include "service/store/StoreError.h"
#include "service/store/WriteRetry.h"

namespace service {

struct WriteQueue::Pending {
    Job job;
    std::mutex mutex;
    std::condition_variable doneSignal;
    bool done = false;
    std::optional<std::string> error;
    /// Transactions it was in that lost a race with another writer.
    int attempts = 0;
};

WriteQueue::WriteQueue(const std::string& location, size_t maxBatch)
    : db_(OpenConnection(location, Connection::Access::ReadWrite)), store_(*db_), maxBatch_(maxBatch) {
    writer_ = std::thread([this] { WriterLoop(); });
}

WriteQueue::~WriteQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    writer_.join();
}

std::optional<std::string> WriteQueue::Run(Job job) {
    auto pending = std::make_shared<Pending>();
    pending->job = std::move(job);
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            return "the store is shutting down";
        }
        queue_.push_back(pending);
    }
    wake_.notify_one();
    std::unique_lock lock(pending->mutex);
    pending->doneSignal.wait(lock, [&] { return pending->done; });
    return pending->error;
}

void WriteQueue::WriterLoop() {
    std::deque<std::shared_ptr<Pending>> batch;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) {
                return;
            }
            while (!queue_.empty() && batch.size() < maxBatch_) {
                batch.push_back(std::move(queue_.front()));
                queue_.pop_front();
            }
        }
        RunBatch(batch);
        batch.clear();
    }
}

void WriteQueue::RunBatch(std::deque<std::shared_ptr<Pending>>& batch) {
    // Jobs of the open transaction, settled once it commits or fails.
    std::vector<std::shared_ptr<Pending>> inTransaction;
    auto rollBack = [&] {
        if (db_->InTransaction()) {
            try {
                db_->Execute("ROLLBACK");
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
    auto retryTransaction = [&](std::shared_ptr<Pending> current, const std::string& why) {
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

    while (!batch.empty()) {
        try {
            db_->BeginWrite();
        } catch (const StoreError& e) {
            for (auto& pending : batch) {
                Settle(*pending, std::string("the store could not start a transaction: ") + e.what());
            }
            batch.clear();
            return;
        }
        while (!batch.empty()) {
            auto pending = std::move(batch.front());
            batch.pop_front();
            std::optional<std::string> jobError;
            bool lostRace = false;
            bool keep = false;
            try {
                db_->Execute("SAVEPOINT job");
                keep = pending->job(store_);
            } catch (const StoreError& e) {
                jobError = e.what();
                lostRace = e.RetryWhole();
            } catch (const std::exception& e) {
                jobError = e.what();
            }
            if (lostRace) {
                retryTransaction(std::move(pending), *jobError);
                break;
            }
            if (!db_->InTransaction()) {
                // SQLite gave up the whole transaction (disk full, I/O error): everything in it is
                // gone, including the jobs before this one.
                Settle(*pending, jobError.value_or("the transaction was lost"));
                failTransaction(jobError.value_or("the transaction was lost"));
                break;
            }
            try {
                if (!keep) {
                    db_->Execute("ROLLBACK TO job");
                }
                db_->Execute("RELEASE job");
            } catch (const StoreError& e) {
                if (e.RetryWhole()) {
                    retryTransaction(std::move(pending), e.what());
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
        if (!db_->InTransaction()) {
            continue;
        }
        try {
            db_->Execute("COMMIT");
        } catch (const StoreError& e) {
            if (e.RetryWhole()) {
                retryTransaction(nullptr, e.what());
            } else {
                failTransaction(e.what());
            }
            continue;
        }
        for (auto& pending : inTransaction) {
            Settle(*pending, std::nullopt);
        }
        inTransaction.clear();
    }
}

void WriteQueue::Settle(Pending& pending, std::optional<std::string> error) {
    std::lock_guard lock(pending.mutex);
    pending.error = std::move(error);
    pending.done = true;
    pending.doneSignal.notify_one();
}

}  // namespace service
