#pragma once

#include <array>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/UIEvent.h"
#include "game/state/Define.h"

/// Identifies a bound handler so that binding it again replaces it instead of adding a second call:
/// the object it runs on and which of its methods (or any other stable token).
struct HandlerKey {
    const void* target = nullptr;
    std::array<unsigned char, 2 * sizeof(void*)> method{};

    template <class T, class M>
    static HandlerKey Of(const T* target, M method) {
        static_assert(sizeof(M) <= 2 * sizeof(void*), "unexpected member-pointer size");
        HandlerKey key;
        key.target = target;
        std::memcpy(key.method.data(), &method, sizeof(M));
        return key;
    }
    bool operator==(const HandlerKey&) const = default;
};

/// Receives clicks and drags for the object it sits on and passes them to the bound handlers
/// (UI_Base::BindEvent adds it on demand).
class UI_EventHandler : public engine::Behaviour,
                        public engine::IPointerClickHandler,
                        public engine::IDragHandler {
public:
    using Handler = std::function<void(engine::PointerEventData&)>;

    const char* TypeName() const override { return "UI_EventHandler"; }

    /// Binds `fn` under `key` for the event kind; a handler already bound under the key is removed
    /// first, so it ends up bound once. Kinds other than Click and Drag are ignored.
    void Bind(Define::UIEvent type, HandlerKey key, Handler fn);
    void Unbind(Define::UIEvent type, HandlerKey key);
    int handlerCount(Define::UIEvent type) const;

    void OnPointerClick(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;

    engine::UIEvent<engine::PointerEventData&> OnClickHandler;
    engine::UIEvent<engine::PointerEventData&> OnDragHandler;

private:
    struct Bound {
        HandlerKey key;
        int id;
    };
    engine::UIEvent<engine::PointerEventData&>* EventOf(Define::UIEvent type);
    std::vector<Bound>* ListOf(Define::UIEvent type);

    std::vector<Bound> clickBound_;
    std::vector<Bound> dragBound_;
};
