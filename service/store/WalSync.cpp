#include "service/store/WalSync.h"

#include <fcntl.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "service/store/Database.h"
#include "service/store/StoreError.h"

namespace service {

WalSync::WalSync(const Database& writer, FlushFile flush)
    : path_(writer.LogPath()), flush_(flush), thread_([this] { Loop(); }) {}

std::optional<std::string> WalSync::Failure() const {
    std::lock_guard lock(failedMutex_);
    return failed_;
}

WalSync::~WalSync() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void WalSync::AfterFlush(Done done) {
    {
        std::lock_guard lock(mutex_);
        waiting_.push_back(std::move(done));
    }
    wake_.notify_one();
}

void WalSync::Loop() {
    std::vector<Done> flushing;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
            if (waiting_.empty()) {
                return;
            }
            flushing.swap(waiting_);
        }
        std::optional<std::string> error = Flush();
        for (auto& done : flushing) {
            done(error);
        }
        flushing.clear();
    }
}

std::optional<std::string> WalSync::Flush() {
    // After a failed flush the kernel may have dropped the log's dirty pages, and a later flush that
    // succeeds says nothing of them: the log could hold a hole that recovery would cut every later
    // commit at. So no commit is acknowledged again until the store is opened anew.
    if (auto failed = Failure()) {
        return failed;
    }
    std::optional<std::string> error = FlushOnce();
    if (error) {
        std::lock_guard lock(failedMutex_);
        failed_ = *error + "; writes stay refused until the server is restarted";
        spdlog::error("store: flushing {} failed: {}", path_.string(), *failed_);
        return failed_;
    }
    return std::nullopt;
}

std::optional<std::string> WalSync::FlushOnce() {
    // SQLite keeps the log's file while any connection is open, and reuses it from its start after a
    // checkpoint; a file found replaced (another program took the file over) is opened again.
    struct stat named {};
    struct stat held {};
    const bool present = ::stat(path_.c_str(), &named) == 0;
    if (fd_ >= 0 && (!present || ::fstat(fd_, &held) != 0 || held.st_ino != named.st_ino ||
                     held.st_dev != named.st_dev)) {
        ::close(fd_);
        fd_ = -1;
    }
    if (fd_ < 0) {
        fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) {
            return "cannot open the database's log " + path_.string() +
                   " to flush it: " + std::strerror(errno) + "; the change may or may not be kept";
        }
    }
    if (flush_(fd_) != 0) {
        return std::string("the disk did not confirm the write (") + std::strerror(errno) +
               "); the change may or may not be kept";
    }
    return std::nullopt;
}

WalCheckpointer::WalCheckpointer(Database& writer)
    : writer_(writer), own_(std::make_unique<Database>(writer.Path(), Database::Access::ReadWrite)) {
    writer_.DeferLogFlush([this](int logPages) { OnCommit(logPages); });
    thread_ = std::thread([this] { Loop(); });
}

WalCheckpointer::~WalCheckpointer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
    writer_.DeferLogFlush(nullptr);
}

void WalCheckpointer::OnCommit(int logPages) {
    if (logPages >= kWriterPages) {
        // No commit comes while the writer is here, so this checkpoint copies the whole log.
        std::lock_guard run(running_);
        try {
            writer_.Checkpoint();
        } catch (const StoreError& e) {
            spdlog::warn("store: a checkpoint of {} failed: {}", writer_.Path().string(), e.what());
        }
        return;
    }
    if (logPages >= kStartPages) {
        {
            std::lock_guard lock(mutex_);
            requested_ = true;
        }
        wake_.notify_one();
    }
}

void WalCheckpointer::Loop() {
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || requested_; });
            if (stopping_) {
                return;
            }
            requested_ = false;
        }
        std::lock_guard run(running_);
        try {
            own_->Checkpoint();
        } catch (const StoreError& e) {
            spdlog::warn("store: a checkpoint of {} failed: {}", own_->Path().string(), e.what());
        }
    }
}

}  // namespace service
