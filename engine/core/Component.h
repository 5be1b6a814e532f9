#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <typeinfo>
#include <vector>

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
    /// This component as a behaviour, or null. A flag test, cheaper than a dynamic_cast or a
    /// virtual call on the hot paths (activation, the update walk).
    Behaviour* AsBehaviour();

    /// Whether this component is of every kind in `bits` (see KindOf). A mask test, so the UI's
    /// per-frame walks need no dynamic_cast.
    bool HasKinds(uint32_t bits) const { return (kinds_ & bits) == bits; }

    /// A small number for this component's most-derived type, the same for every component of that
    /// type and never 0; ComponentCast indexes its remembered answers with it.
    uint32_t TypeIndex() const {
        if (typeIndex_ == 0) {
            typeIndex_ = TypeIndexOf(typeid(*this));
        }
        return typeIndex_;
    }

protected:
    Component() = default;
    /// Called by the constructor of a class that other code looks up often (see KindOf).
    void AddKind(uint32_t bit) { kinds_ |= bit; }
    /// A bit no other kind has; at most 32 kinds in a process.
    static uint32_t NewKind();

private:
    friend class GameObject;
    friend class Behaviour;
    static uint32_t TypeIndexOf(const std::type_info& type);

    GameObject* gameObject_ = nullptr;
    uint32_t kinds_ = 0;
    mutable uint32_t typeIndex_ = 0;  // 0 until first asked
    bool behaviour_ = false;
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
    Behaviour() { behaviour_ = true; }
    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    /// Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    /// The base does nothing and says so: a behaviour that has started and does not override Update
    /// is left out of the frame's update walk.
    virtual void Update() { emptyUpdate_ = true; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    /// An Update of its own keeps the window's frame loop running every frame while the behaviour
    /// is active and enabled. On: this Update only reacts to what other frames bring (input,
    /// answers, state another part changed) and asks FrameDemand itself for any timed work, so it
    /// lets the loop sleep when nothing else moves.
    void SetUpdateOnDemand(bool on) { updateOnDemand_ = on; }

private:
    friend class GameObject;
    friend class World;
    void RefreshActive();
    void RunAwake();
    void RunDestroy();

    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool emptyUpdate_ = false;
    bool updateOnDemand_ = false;
    bool live_ = false;  // OnEnable delivered and OnDisable not yet
};

inline Behaviour* Component::AsBehaviour() {
    return behaviour_ ? static_cast<Behaviour*>(this) : nullptr;
}

/// dynamic_cast<T*>(c), remembered per most-derived type of `c`: within one type the answer is
/// always the same offset (or none), and the name comparisons dynamic_cast makes on every call add
/// up in the walks a frame makes over every component (lookups, events, layouts). The answers sit
/// in a table indexed by the type's TypeIndex, so a repeat costs two loads. Main thread only.
template <class T>
T* ComponentCast(Component* c) {
    if (!c) {
        return nullptr;
    }
    // An offset may be negative (T a base placed before Component), so the two markers are the ends.
    constexpr std::ptrdiff_t kUnknown = PTRDIFF_MAX;
    constexpr std::ptrdiff_t kNotT = PTRDIFF_MIN;
    static std::vector<std::ptrdiff_t> offsets;
    const uint32_t index = c->TypeIndex();
    if (index >= offsets.size()) {
        offsets.resize(index + 1, kUnknown);
    }
    std::ptrdiff_t& offset = offsets[index];
    if (offset == kUnknown) {
        T* t = dynamic_cast<T*>(c);
        offset = t ? reinterpret_cast<const char*>(t) - reinterpret_cast<const char*>(c) : kNotT;
    }
    return offset == kNotT ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(c) + offset);
}
template <class T>
const T* ComponentCast(const Component* c) {
    return ComponentCast<T>(const_cast<Component*>(c));
}

}  // namespace engine
