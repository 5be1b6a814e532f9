/*
 * Keeps a view's bound children as one list per kind, filed under the address KindKey returns, and
 * passes event wiring on to the UI_EventHandler of the target object. Bind fills a list in
 * enumeration order and StoreBinding files it; the getters read it through Lookup, so a kind has
 * to be bound before its getter answers anything.
 */
#include "game/present/UI_Base.h"

#include "engine/log/Log.h"

void UI_Base::LogBindFailure(const std::string& name) const {
    engine::log::Warning("Failed to bind : " + name);
}

void UI_Base::StoreBinding(const void* kind, std::vector<Entry> entries) {
    for (Binding& b : objectDict) {
        if (b.kind == kind) {
            engine::log::Warning("UI_Base: " + this->name() +
                                 " binds the same kind twice; the later binding wins");
            b.entries = std::move(entries);
            return;
        }
    }
    objectDict.push_back({kind, std::move(entries)});
}

void* UI_Base::Lookup(const void* kind, int index) const {
    for (const Binding& b : objectDict) {
        if (b.kind != kind) {
            continue;
        }
        if (index < 0 || index >= static_cast<int>(b.entries.size())) {
            return nullptr;
        }
        const Entry& e = b.entries[static_cast<size_t>(index)];
        // ptr is a raw pointer that dangles once the child is destroyed, so the weak reference
        // decides whether it may be handed out.
        return e.life ? e.ptr : nullptr;
    }
    return nullptr;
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
