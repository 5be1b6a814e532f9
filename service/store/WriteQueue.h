#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "service/store/Connection.h"
#include "service/store/Store.h"

namespace service {

class WalSync;
class WalCheckpointer;

/// The single writer. Every change runs here, on one thread and one connection, as a job. Jobs that
/// arrive while a commit is in progress are run together in the next transaction, each inside its
/// own savepoint (group commit): a job that refuses rolls back only its own changes, and every job
/// is acknowledged only after the COMMIT that contains it has reached the disk.
///
/// On SQLite the wait for the disk is off the writer: a commit writes its log frames and the writer
/// goes on with the next batch while a second thread flushes the log; a batch is answered once a
/// flush that began after its commit has returned. Checkpoints (copying the log into the database)
/// run on a connection of their own, so they do not hold up commits either.
///
/// On PostgreSQL several writers, each with its own connection, queue and batches, run beside each
/// other and beside other servers. Jobs name a lane (the service names the player): one lane's jobs
/// always go to the same writer, in order, so a server's writers never race each other for a
/// player's rows and a busy player's changes still share transactions. A player's job first locks
/// that player's row (all players of a transaction at once, in id order, so two servers cannot lock
/// each other out), which keeps every other server's changes of the player out until it commits. A
/// transaction that loses a race all the same (StoreError::RetryWhole: a key another server took
/// first) is rolled back and its jobs run again in a new one, after a pause (WriteRetry); jobs must
/// therefore leave nothing behind outside the store but their answer.
class WriteQueue {
public:
    /// Returns true to keep its changes, false to roll them back (a refusal it reports itself).
    /// May throw StoreError, which also rolls its changes back.
    using Job = std::function<bool(Store&)>;

    /// The lane of one player's changes; the job may change only that player's rows.
    struct Player {
        int64_t id;
    };

    /// Opens `writers` write connections to `location`, a SQLite file or a PostgreSQL URL (schema
    /// migrated by the caller beforehand). SQLite takes one writer at a time, so it gets one.
    explicit WriteQueue(const std::string& location, size_t maxBatch = 256, size_t writers = 1);
    WriteQueue(const WriteQueue&) = delete;
    WriteQueue& operator=(const WriteQueue&) = delete;
    /// Finishes the queued jobs, then stops the writer threads.
    ~WriteQueue();

    /// Runs `job` on the writer of `lane` and waits until its transaction is durable. Returns
    /// nothing on success (whether the job kept or refused its changes) or the store's error when
    /// the job threw or the commit failed; then none of the job's changes were kept.
    std::optional<std::string> Run(size_t lane, Job job);
    std::optional<std::string> Run(Job job) { return Run(0, std::move(job)); }
    /// As above, on the player's lane and holding the player's row lock (PostgreSQL).
    std::optional<std::string> Run(Player player, Job job);

private:
    struct Pending;
    struct Writer {
        std::unique_ptr<Connection> db;
        std::unique_ptr<Store> store;
        /// Its jobs not yet taken into a batch, under the queue's mutex.
        std::deque<std::shared_ptr<Pending>> queue;
        std::condition_variable wake;
        std::thread thread;
    };

    std::optional<std::string> Enqueue(size_t lane, std::shared_ptr<Pending> pending);
    void WriterLoop(Writer& writer);
    void RunBatch(Writer& writer, std::deque<std::shared_ptr<Pending>>& batch);
    /// Begins the transaction of `batch` holding the row locks of its players, in one round trip;
    /// false (and nothing begun) when none of its jobs is a player's.
    static bool LockPlayers(Connection& db, const std::deque<std::shared_ptr<Pending>>& batch);
    /// Answers the committed jobs: at once, or once their commit is on the disk (SQLite).
    void Acknowledge(std::vector<std::shared_ptr<Pending>>& committed);
    static void Settle(Pending& pending, std::optional<std::string> error);

    std::vector<Writer> writers_;
    size_t maxBatch_;
    std::mutex mutex_;
    bool stopping_ = false;
    /// SQLite only: flushes the log after commits, and checkpoints it.
    std::unique_ptr<WalSync> sync_;
    std::unique_ptr<WalCheckpointer> checkpointer_;
};

}  // namespace service
