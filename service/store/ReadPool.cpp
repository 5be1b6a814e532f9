#include "service/store/ReadPool.h"

namespace service {

ReadPool::Lease ReadPool::Acquire() {
    std::unique_ptr<Database> db;
    {
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            db = std::move(idle_.back());
            idle_.pop_back();
        }
    }
    if (!db) {
        db = std::make_unique<Database>(path_, Database::Access::ReadOnly);
    }
    return Lease(*this, std::move(db));
}

void ReadPool::Return(std::unique_ptr<Database> db) {
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(db));
}

}  // namespace service
