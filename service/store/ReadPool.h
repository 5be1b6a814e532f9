#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "service/store/Database.h"
#include "service/store/Store.h"

namespace service {

/// Read-only connections for queries that change nothing, so reads run beside the writer (WAL lets
/// readers see the last commit without waiting). Connections are opened on demand and reused.
class ReadPool {
public:
    class Lease {
    public:
        Lease(ReadPool& pool, std::unique_ptr<Database> db) : pool_(pool), db_(std::move(db)), store_(*db_) {}
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease() { pool_.Return(std::move(db_)); }
        Store& operator*() { return store_; }
        Store* operator->() { return &store_; }

    private:
        ReadPool& pool_;
        std::unique_ptr<Database> db_;
        Store store_;
    };

    explicit ReadPool(std::filesystem::path path) : path_(std::move(path)) {}

    /// Throws StoreError when a new connection cannot be opened.
    Lease Acquire();

private:
    void Return(std::unique_ptr<Database> db);

    std::filesystem::path path_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Database>> idle_;
};

}  // namespace service
