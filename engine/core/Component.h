#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Object.h"

namespace engine {

class GameObject;
class RectTransform;

/// Something attached to a GameObject. Plain components hold data (images, touch boxes);
/// behaviours (below) also receive the lifecycle calls.
class Behaviour;

class Component : public Object {
public:
    ~Component() override = default;

    GameObject* gameObject() const { return gameObject_; }
    RectTransform* transform() const;
    const std::string& name() const;

    /// The registered type name ("Image", "Popup_Receipt"); empty for unregistered types.
    virtual const char* TypeName() const { return ""; }
    /// This component as a behaviour, or null. Cheaper than a dynamic_cast on the hot paths
    /// (activation, the update walk).
    virtual Behaviour* AsBehaviour() { return nullptr; }

    /// Whether this component is of every kind in `bits` (see KindOf). A mask test, so the UI's
    /// per-frame walks need no dynamic_cast.
    bool HasKinds(uint32_t bits) const { return (kinds_ & bits) == bits; }

protected:
    Component() = default;
    /// Called by the constructor of a class that other code looks up often (see KindOf).
    void AddKind(uint32_t bit) { kinds_ |= bit; }
    /// A bit no other kind has; at most 32 kinds in a process.
    static uint32_t NewKind();

private:
    friend class GameObject;
    GameObject* gameObject_ = nullptr;
    uint32_t kinds_ = 0;
};

/// `c` as a T when it is one, by T's kind bit: T declares `static uint32_t Kind()` (one NewKind
/// per class) and calls AddKind(Kind()) in its constructor. Null for null.
template <class T>
T* KindOf(Component* c) {
    return c && c->HasKinds(T::Kind()) ? static_cast<T*>(c) : nullptr;
}
template <class T>
const T* KindOf(const Component* c) {
    return c && c->HasKinds(T::Kind()) ? static_cast<const T*>(c) : nullptr;
}

/// A component with an enabled flag and the lifecycle: Awake once when its object is first active,
/// OnEnable/OnDisable whenever it becomes active-and-enabled or stops being so, Start before its
/// first Update, Update once per frame while active and enabled, OnDestroy when it goes away.
class Behaviour : public Component {
public:
    Behaviour* AsBehaviour() final { return this; }
    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    /// Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class GameObject;
    friend class World;
    void RefreshActive();
    void RunAwake();
    void RunDestroy();

    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;  // OnEnable delivered and OnDisable not yet
};

}  // namespace engine
