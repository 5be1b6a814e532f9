#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "game/present/EnumNames.h"
#include "game/present/UI_EventHandler.h"
#include "game/present/Util.h"
#include "game/state/Define.h"

namespace engine {
class Animator;
class Button;
class Dropdown;
class Image;
class Scrollbar;
class Slider;
class Text;
class Toggle;
}  // namespace engine

namespace ui_binding {
/// The binding kind of plain transforms (UI_Base::Transform).
struct TransformKind;
/// What a binding kind stores: the kind itself, except for plain transforms.
template <class Kind>
struct Stored {
    using type = Kind;
};
template <>
struct Stored<TransformKind> {
    using type = engine::RectTransform;
};
template <class Kind>
using Stored_t = typename Stored<Kind>::type;
}  // namespace ui_binding

/// The base of every view: a component on a template's root that binds the template's children by
/// the member names of its enumerations and wires their events.
///
///     class Popup_Pause : public UI_Popup {
///         BUNGEO_ENUM(Buttons, Btn_Continue, Btn_Exit)
///         BUNGEO_ENUM(Texts, Text_Title)
///     public:
///         void Init() override {
///             Bind<engine::Button, Buttons>();
///             Bind<engine::Text, Texts>();
///             BindEvent(GetButton(Buttons::Btn_Continue), this, &Popup_Pause::OnClickContinue);
///             GetText(Texts::Text_Title)->SetText("일시정지");
///         }
///         void OnClickContinue(engine::PointerEventData&) { ClosePopupUI(); }
///     };
class UI_Base : public engine::Behaviour {
public:
    /// Binding kind for plain transforms (GetTransform); GetRectTransform has its own kind, as a
    /// view may bind both.
    using Transform = ui_binding::TransformKind;

    /// Binds the children and events of the view. Called by whoever shows the view, right after.
    virtual void Init() = 0;

    /// For each member name of E, in order, the first object of this view's subtree (the view's
    /// own object included, active objects only, parents first) with exactly that name: the object
    /// itself for T = GameObject, else its component T. A name not found stays empty and logs
    /// "Failed to bind : " + name. Binding a kind again replaces its earlier array.
    template <class T, NamedEnum E>
    void Bind() {
        using Stored = ui_binding::Stored_t<T>;
        const std::vector<std::string>& names = EnumNames<E>();
        std::vector<Entry> entries(names.size());
        for (size_t i = 0; i < names.size(); ++i) {
            Stored* found = nullptr;
            if constexpr (std::is_same_v<Stored, engine::GameObject>) {
                found = Util::FindChild(gameObject(), names[i], true);
            } else {
                found = Util::FindChild<Stored>(gameObject(), names[i], true);
            }
            if (!found) {
                LogBindFailure(names[i]);
                continue;
            }
            entries[i] = Entry{engine::Weak<engine::Object>(found), found};
        }
        StoreBinding(KindKey<T>(), std::move(entries));
    }

    /// The bound entry of kind T at `index`; none when the kind was never bound, the index is out of
    /// range, the child was not found or has been destroyed since.
    template <class T>
    ui_binding::Stored_t<T>* Get(int index) const {
        return static_cast<ui_binding::Stored_t<T>*>(Lookup(KindKey<T>(), index));
    }
    template <class T, class E>
    requires std::is_enum_v<E> ui_binding::Stored_t<T>
    *Get(E index) const { return Get<T>(static_cast<int>(index)); }

#define BUNGEO_UI_GETTER(Name, Kind)                      \
    ui_binding::Stored_t<Kind>* Name(int index) const {   \
        return Get<Kind>(index);                          \
    }                                                     \
    template <class E>                                    \
    requires std::is_enum_v<E> ui_binding::Stored_t<Kind> \
    *Name(E index) const {                                \
        return Get<Kind>(static_cast<int>(index));        \
    }
    BUNGEO_UI_GETTER(GetObject, engine::GameObject)
    BUNGEO_UI_GETTER(GetTransform, Transform)
    BUNGEO_UI_GETTER(GetRectTransform, engine::RectTransform)
    BUNGEO_UI_GETTER(GetText, engine::Text)
    BUNGEO_UI_GETTER(GetButton, engine::Button)
    BUNGEO_UI_GETTER(GetImage, engine::Image)
    BUNGEO_UI_GETTER(GetSlider, engine::Slider)
    BUNGEO_UI_GETTER(GetToggle, engine::Toggle)
    BUNGEO_UI_GETTER(GetDropdown, engine::Dropdown)
    BUNGEO_UI_GETTER(GetScrollbar, engine::Scrollbar)
    BUNGEO_UI_GETTER(GetAnimator, engine::Animator)
#undef BUNGEO_UI_GETTER

    /// Binds `owner->handler` to clicks or drags of `target` (a UI_EventHandler is added on demand).
    /// Binding the same owner and method again leaves it bound once. A handler whose owner has been
    /// destroyed is not called. Nothing for a missing target (logged).
    template <class T>
    static void BindEvent(engine::GameObject* target, T* owner, void (T::*handler)(engine::PointerEventData&),
                          Define::UIEvent type = Define::UIEvent::Click) {
        BindEvent(target, HandlerKey::Of(owner, handler), MakeCall(owner, handler), type);
    }
    /// The same for a method that takes no event data.
    template <class T>
    static void BindEvent(engine::GameObject* target, T* owner, void (T::*handler)(),
                          Define::UIEvent type = Define::UIEvent::Click) {
        BindEvent(target, HandlerKey::Of(owner, handler), MakeCall(owner, handler), type);
    }
    /// Any function under a key of the caller's choice (binding again under the key replaces it).
    static void BindEvent(engine::GameObject* target, HandlerKey key, UI_EventHandler::Handler fn,
                          Define::UIEvent type = Define::UIEvent::Click);
    template <class C, class... Rest>
    requires std::is_base_of_v<engine::Component, C>
    static void BindEvent(C* target, Rest&&... rest) {
        BindEvent(target ? target->gameObject() : static_cast<engine::GameObject*>(nullptr),
                  std::forward<Rest>(rest)...);
    }

    template <class T, class M>
    static void DeleteBindEvent(engine::GameObject* target, T* owner, M handler,
                                Define::UIEvent type = Define::UIEvent::Click) {
        DeleteBindEvent(target, HandlerKey::Of(owner, handler), type);
    }
    static void DeleteBindEvent(engine::GameObject* target, HandlerKey key,
                                Define::UIEvent type = Define::UIEvent::Click);
    template <class C, class... Rest>
    requires std::is_base_of_v<engine::Component, C>
    static void DeleteBindEvent(C* target, Rest&&... rest) {
        DeleteBindEvent(target ? target->gameObject() : static_cast<engine::GameObject*>(nullptr),
                        std::forward<Rest>(rest)...);
    }

private:
    struct Entry {
        engine::Weak<engine::Object> life;
        void* ptr = nullptr;  // the entry as its stored type
    };
    /// One key per binding kind; works for kinds that are only declared here.
    template <class Kind>
    static const void* KindKey() {
        static const char key = 0;
        return &key;
    }
    template <class T, class M>
    static UI_EventHandler::Handler MakeCall(T* owner, M handler) {
        if constexpr (std::is_base_of_v<engine::Object, T>) {
            return [weak = engine::Weak<T>(owner), handler](engine::PointerEventData& e) {
                if (T* o = weak.Get()) {
                    Call(o, handler, e);
                }
            };
        } else {
            return [owner, handler](engine::PointerEventData& e) { Call(owner, handler, e); };
        }
    }
    template <class T>
    static void Call(T* o, void (T::*handler)(engine::PointerEventData&), engine::PointerEventData& e) {
        (o->*handler)(e);
    }
    template <class T>
    static void Call(T* o, void (T::*handler)(), engine::PointerEventData&) {
        (o->*handler)();
    }

    void LogBindFailure(const std::string& name) const;
    void StoreBinding(const void* kind, std::vector<Entry> entries);
    void* Lookup(const void* kind, int index) const;

    struct Binding {
        const void* kind;
        std::vector<Entry> entries;  // in the order of the enumeration's members
    };
    /// The bound children by kind. A view binds a handful of kinds, and its HUD looks some up
    /// every frame: a short list searched in order beats hashing.
    std::vector<Binding> objectDict;
};
