/*
 * Numbers objects from 1 in order of construction and clears the shared life flag, if one was
 * made, on destruction.
 */
#include "engine/core/Object.h"

namespace engine {

namespace {
uint64_t nextInstanceId = 1;
}

Object::Object() : id_(nextInstanceId++) {}

Object::~Object() {
    if (life_) {
        *life_ = false;
    }
}

const std::shared_ptr<bool>& Object::LifeToken() const {
    if (!life_) {
        // Starts false if the object is already marked, so a Weak made late is null from the
        // start.
        life_ = std::make_shared<bool>(!destroying_);
    }
    return life_;
}

}  // namespace engine
