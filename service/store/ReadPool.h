#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "service/store/Connection.h"
#include "service/store/Store.h"

namespace service {

/// Read-only connections for queries that change nothing, so reads run beside the writer (SQLite's
/// WAL and PostgreSQL's snapshots let readers see the last commit without waiting). Connections are
/// opened on demand and reused; one that has lost its server is dropped when it comes back.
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

    /// `location` is a SQLite file or a PostgreSQL URL.
    explicit ReadPool(std::string location) : location_(std::move(location)) {}

    /// Throws StoreError when a new connection cannot be opened.
    Lease Acquire();

private:
    void Return(std::unique_ptr<Connection> db);

    std::string location_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Connection>> idle_;
};

}  // namespace service
