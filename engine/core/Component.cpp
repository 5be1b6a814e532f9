/*
 * Implements type numbering for components and the state machine behind a behaviour's lifecycle
 * calls. Changes to the enabled flag go through RefreshActive, which compares what should be live
 * with `live_` and delivers the missing call. RunDestroy closes the sequence.
 */
#include "engine/core/Component.h"

#include <atomic>
#include <cassert>
#include <typeindex>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {

uint32_t Component::TypeIndexOf(const std::type_info& type) {
    static std::unordered_map<std::type_index, uint32_t> indices;
    // The size is read before the insertion, so the first type gets 1 and 0 stays free to mean
    // "not asked yet".
    auto [it, added] = indices.try_emplace(std::type_index(type), static_cast<uint32_t>(indices.size() + 1));
    return it->second;
}

RectTransform* Component::transform() const {
    return gameObject_ ? gameObject_->transform() : nullptr;
}

const std::string& Component::name() const {
    static const std::string none;
    return gameObject_ ? gameObject_->name() : none;
}

void Behaviour::SetEnabled(bool value) {
    if (enabled_ == value) {
        return;
    }
    enabled_ = value;
    TreeChanged();
    if (GameObject* owner = gameObject()) {
        owner->MarkWalkChanged();
    }
    RefreshActive();
}

bool Behaviour::isActiveAndEnabled() const {
    return enabled_ && gameObject() && gameObject()->activeInHierarchy() && IsAlive();
}

void Behaviour::RunAwake() {
    if (!awoken_ && gameObject() && gameObject()->activeInHierarchy()) {
        awoken_ = true;
        Awake();
    }
}

void Behaviour::RefreshActive() {
    bool shouldBeLive = isActiveAndEnabled();
    if (shouldBeLive) {
        RunAwake();
        // Awake may have disabled or destroyed us.
        shouldBeLive = isActiveAndEnabled();
    }
    if (shouldBeLive && !live_) {
        // Set before the callback: if OnEnable disables this behaviour, the nested RefreshActive
        // sees it live and delivers OnDisable.
        live_ = true;
        OnEnable();
    } else if (!shouldBeLive && live_) {
        live_ = false;
        World::Get().NotifyDisabled(this);
        OnDisable();
    }
}

void Behaviour::RunDestroy() {
    if (live_) {
        live_ = false;
        World::Get().NotifyDisabled(this);
        OnDisable();
    }
    // A behaviour whose object was never active has had no Awake, so it gets no OnDestroy either.
    if (awoken_) {
        OnDestroy();
    }
}

uint32_t Component::NewKind() {
    static std::atomic<uint32_t> next{0};
    const uint32_t n = next++;
    assert(n < 32 && "more component kinds than bits");
    return 1u << n;
}

}  // namespace engine
