#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "service/store/Connection.h"
#include "service/store/Store.h"

namespace service {

/// The single writer. Every change runs here, on one thread and one connection, as a job. Jobs that
/// arrive while a commit is in progress are run together in the next transaction, each inside its
/// own savepoint (group commit): a job that refuses rolls back only its own changes, and every job
/// is acknowledged only after the COMMIT that contains it has reached the disk.
///
/// On PostgreSQL other servers write beside this one. A transaction that loses a race with them
/// (StoreError::RetryWhole) is rolled back and its jobs run again in a new one, after a pause
/// (WriteRetry); jobs must therefore leave nothing behind outside the store but their answer.
class WriteQueue {
public:
    /// Returns true to keep its changes, false to roll them back (a refusal it reports itself).
    /// May throw StoreError, which also rolls its changes back.
    using Job = std::function<bool(Store&)>;

    /// Opens the write connection to `location`, a SQLite file or a PostgreSQL URL (schema migrated
    /// by the caller beforehand).
    explicit WriteQueue(const std::string& location, size_t maxBatch = 256);
    WriteQueue(const WriteQueue&) = delete;
    WriteQueue& operator=(const WriteQueue&) = delete;
    /// Finishes the queued jobs, then stops the writer thread.
    ~WriteQueue();

    /// Runs `job` and waits until its transaction is durable. Returns nothing on success (whether
    /// the job kept or refused its changes) or the store's error when the job threw or the commit
    /// failed; then none of the job's changes were kept.
    std::optional<std::string> Run(Job job);

private:
    struct Pending;

    void WriterLoop();
    void RunBatch(std::deque<std::shared_ptr<Pending>>& batch);
    static void Settle(Pending& pending, std::optional<std::string> error);

    std::unique_ptr<Connection> db_;
    Store store_;
    size_t maxBatch_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<Pending>> queue_;
    bool stopping_ = false;
    std::thread writer_;
};

}  // namespace service
