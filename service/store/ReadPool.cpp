#include "service/store/ReadPool.h"

namespace service {

ReadPool::Lease ReadPool::Acquire() {
    {
        std::unique_lock lock(mutex_);
        returned_.wait(lock, [&] { return !idle_.empty() || open_ < maxConnections_; });
        if (!idle_.empty()) {
            auto db = std::move(idle_.back());
            idle_.pop_back();
            return Lease(*this, std::move(db));
        }
        ++open_;
    }
    try {
        auto db = OpenConnection(location_, Connection::Access::ReadOnly);
        if (db->Kind() == Connection::Dialect::Sqlite) {
            // Readers share the system's file cache; a page cache of their own each (2 MiB by
            // default) would grow the server by as many megabytes as reads run at once.
            db->Execute("PRAGMA cache_size = -256");
        }
        return Lease(*this, std::move(db));
    } catch (...) {
        std::lock_guard lock(mutex_);
        --open_;
        returned_.notify_one();
        throw;
    }
}

void ReadPool::Return(std::unique_ptr<Connection> db) {
    std::lock_guard lock(mutex_);
    if (db->Healthy()) {
        idle_.push_back(std::move(db));
    } else {
        // A broken connection is dropped, and the freed place lets a waiter open a new one.
        --open_;
    }
    returned_.notify_one();
}

}  // namespace service
