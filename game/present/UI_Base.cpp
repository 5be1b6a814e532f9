/*
 * Stores a view's bound children in one array per kind and passes event bindings on to the
 * UI_EventHandler of the target object. Bind must run before the getters, which reach Lookup by
 * kind and index.
 */
#include "game/present/UI_Base.h"

#include "engine/log/Log.h"

void UI_Base::LogBindFailure(const std::string& name) const {
    engine::log::Warning("Failed to bind : " + name);
}

void UI_Base::StoreBinding(const void* kind, std::vector<Entry> entries) {
    auto [it, added] = objectDict.try_emplace(kind);
    // The whole array is replaced, so indices of the earlier enumeration then read entries of the
    // later one.
    if (!added) {
        engine::log::Warning("UI_Base: " + this->name() +
                             " binds the same kind twice; the later binding wins");
    }
    it->second = std::move(entries);
}

void* UI_Base::Lookup(const void* kind, int index) const {
    auto it = objectDict.find(kind);
    if (it == objectDict.end() || index < 0 || index >= static_cast<int>(it->second.size())) {
        return nullptr;
    }
    const Entry& e = it->second[static_cast<size_t>(index)];
    // `ptr` is a raw pointer that cannot tell when its object dies; the weak `life` beside it
    // decides whether it may still be handed out.
    return e.life ? e.ptr : nullptr;
}

void UI_Base::BindEvent(engine::GameObject* target, HandlerKey key, UI_EventHandler::Handler fn,
                        Define::UIEvent type) {
    if (!target) {
        engine::log::Warning("BindEvent: no object to bind to");
        return;
    }
    target->GetOrAddComponent<UI_EventHandler>()->Bind(type, key, std::move(fn));
}

void UI_Base::DeleteBindEvent(engine::GameObject* target, HandlerKey key, Define::UIEvent type) {
    if (!target) {
        return;
    }
    target->GetOrAddComponent<UI_EventHandler>()->Unbind(type, key);
}
