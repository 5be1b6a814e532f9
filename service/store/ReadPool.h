#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "service/store/Connection.h"
#include "service/store/Store.h"

namespace service {

/// Read-only connections for queries that change nothing, so reads run beside the writer (SQLite's
/// WAL and PostgreSQL's snapshots let readers see the last commit without waiting). Connections are
/// opened on demand, up to a bound, and reused; one that has lost its server is dropped when it
/// comes back. Past the bound a reader waits for a connection to come back.
class ReadPool {
public:
    class Lease {
    public:
        Lease(ReadPool& pool, std::unique_ptr<Connection> db)
            : pool_(pool), db_(std::move(db)), store_(*db_) {}
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease() { pool_.Return(std::move(db_)); }
        Store& operator*() { return store_; }
        Store* operator->() { return &store_; }

    private:
        ReadPool& pool_;
        std::unique_ptr<Connection> db_;
        Store store_;
    };

    /// `location` is a SQLite file or a PostgreSQL URL; at most `maxConnections` are open at once.
    explicit ReadPool(std::string location, size_t maxConnections = SIZE_MAX)
        : location_(std::move(location)), maxConnections_(maxConnections) {}

    /// Throws StoreError when a new connection cannot be opened.
    Lease Acquire();

private:
    void Return(std::unique_ptr<Connection> db);

    std::string location_;
    size_t maxConnections_;
    std::mutex mutex_;
    std::condition_variable returned_;
    std::vector<std::unique_ptr<Connection>> idle_;
    /// Connections open, idle or leased.
    size_t open_ = 0;
};

}  // namespace service
