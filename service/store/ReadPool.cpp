#include "service/store/ReadPool.h"

namespace service {

ReadPool::Lease ReadPool::Acquire() {
    std::unique_ptr<Connection> db;
    {
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            db = std::move(idle_.back());
            idle_.pop_back();
        }
    }
    if (!db) {
        db = OpenConnection(location_, Connection::Access::ReadOnly);
    }
    return Lease(*this, std::move(db));
}

void ReadPool::Return(std::unique_ptr<Connection> db) {
    if (!db->Healthy()) {
        return;
    }
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(db));
}

}  // namespace service
