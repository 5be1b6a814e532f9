#pragma once

#include <cstdint>
#include <memory>

namespace engine {

/// Base of everything that can be destroyed while others still point at it (objects and components).
/// `Weak<T>` turns into null once the object is gone, so views and routines can hold references to
/// objects of other views without owning them.
class Object {
public:
    Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    uint64_t InstanceId() const { return id_; }
    /// False from the moment the object is marked for destruction.
    bool IsAlive() const { return !destroying_; }

    /// Shared flag that turns false when the object dies; created on first use.
    const std::shared_ptr<bool>& LifeToken() const;

    /// Bumped by every change that may change which behaviours a frame updates or their order: an
    /// object made, moved, reordered, activated, deactivated or destroyed, a component added or
    /// destroyed, a behaviour enabled or disabled.
    static uint64_t TreeVersion() { return treeVersion_; }

protected:
    void MarkDestroying() {
        destroying_ = true;
        TreeChanged();
    }
    static void TreeChanged() { ++treeVersion_; }
    friend class World;
    friend class GameObject;

private:
    static inline uint64_t treeVersion_ = 1;
    uint64_t id_;
    bool destroying_ = false;
    mutable std::shared_ptr<bool> life_;
};

/// A non-owning reference that knows when its target has been destroyed.
template <class T>
class Weak {
public:
    Weak() = default;
    Weak(std::nullptr_t) {}
    Weak(T* target) { Reset(target); }

    void Reset(T* target = nullptr) {
        ptr_ = target;
        life_ = target ? target->LifeToken() : nullptr;
    }
    T* Get() const { return (ptr_ && life_ && *life_) ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const T* other) const { return Get() == other; }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<bool> life_;
};

}  // namespace engine
