#pragma once

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace service {

class Database;

/// Flushes the write-ahead log of the writer's SQLite file on a thread of its own, so that the
/// writer runs its next batch while the disk takes the last one. A commit waits for a flush that
/// began after the commit had written its pages; the commits that pile up meanwhile share the next
/// flush. Flushing one part of a file flushes all that was written to it before, so a commit
/// answered is on the disk with every commit before it.
class WalSync {
public:
    /// Told nothing once the flush is done, or why the disk did not confirm it.
    using Done = std::function<void(const std::optional<std::string>& error)>;

    /// How the log's file is flushed: fdatasync, or a test's stand-in for a failing disk.
    using FlushFile = int (*)(int fd);

    explicit WalSync(const Database& writer, FlushFile flush = ::fdatasync);
    WalSync(const WalSync&) = delete;
    WalSync& operator=(const WalSync&) = delete;
    /// Flushes once more for the commits still waiting and answers them.
    ~WalSync();

    /// Calls `done` (on the flushing thread) after a flush that begins after this call.
    void AfterFlush(Done done);
    /// Why the disk refused a flush, once it has: from then on nothing more should be committed.
    std::optional<std::string> Failure() const;

private:
    void Loop();
    std::optional<std::string> Flush();
    std::optional<std::string> FlushOnce();

    std::filesystem::path path_;
    FlushFile flush_;
    int fd_ = -1;
    /// Set by the first flush the disk refused; every later commit is answered with it.
    std::optional<std::string> failed_;
    mutable std::mutex failedMutex_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Done> waiting_;
    bool stopping_ = false;
    std::thread thread_;
};

/// Checkpoints the writer's log (copies it into the database) on a connection and thread of its
/// own, started once the log passes kStartPages, so that commits never wait for a checkpoint's
/// flushes. Under a load that never pauses a passive checkpoint cannot catch up with the writer, and
/// the log could only grow: past kWriterPages the writer itself finishes the checkpoint between two
/// transactions, after which its next transaction starts the log from the beginning.
class WalCheckpointer {
public:
    static constexpr int kStartPages = 1000;
    static constexpr int kWriterPages = 8000;

    /// Takes over the checkpoints of `writer`, which must outlive it.
    explicit WalCheckpointer(Database& writer);
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;
    ~WalCheckpointer();

private:
    /// On the writer's thread, after each of its commits.
    void OnCommit(int logPages);
    void Loop();

    Database& writer_;
    std::unique_ptr<Database> own_;
    /// Held by whichever connection runs a checkpoint.
    std::mutex running_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool requested_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace service
