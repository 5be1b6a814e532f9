#include "service/store/WriteQueue.h"

#include <vector>

#include "service/store/StoreError.h"

namespace service {

struct WriteQueue::Pending {
    Job job;
    std::mutex mutex;
    std::condition_variable doneSignal;
    bool done = false;
    std::optional<std::string> error;
};

WriteQueue::WriteQueue(const std::filesystem::path& path, size_t maxBatch)
    : db_(path, Database::Access::ReadWrite), store_(db_), maxBatch_(maxBatch) {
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
    auto failTransaction = [&](const std::string& why) {
        if (!db_.InAutocommit()) {
            try {
                db_.Execute("ROLLBACK");
            } catch (const StoreError&) {
                // The connection is in trouble; the next BEGIN reports it.
            }
        }
        for (auto& pending : inTransaction) {
            Settle(*pending, "the store could not commit: " + why);
        }
        inTransaction.clear();
    };

    while (!batch.empty()) {
        try {
            db_.Execute("BEGIN IMMEDIATE");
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
            bool keep = false;
            try {
                db_.Execute("SAVEPOINT job");
                keep = pending->job(store_);
            } catch (const std::exception& e) {
                jobError = e.what();
            }
            if (db_.InAutocommit()) {
                // SQLite gave up the whole transaction (disk full, I/O error): everything in it is
                // gone, including the jobs before this one.
                Settle(*pending, jobError.value_or("the transaction was lost"));
                failTransaction(jobError.value_or("the transaction was lost"));
                break;
            }
            try {
                if (!keep) {
                    db_.Execute("ROLLBACK TO job");
                }
                db_.Execute("RELEASE job");
            } catch (const StoreError& e) {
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
        if (db_.InAutocommit()) {
            continue;
        }
        try {
            db_.Execute("COMMIT");
        } catch (const StoreError& e) {
            failTransaction(e.what());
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
