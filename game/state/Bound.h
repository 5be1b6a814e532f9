#pragma once

#include <memory>
#include <type_traits>
#include <utility>

#include "engine/core/Object.h"

// How a lower floor calls upward: through an interface it declares and a floor above implements.
// `Bound<I>` is an interface the root binds once, before use; `ViewSlot<I>` is one that a view fills
// while it is on show.

namespace binding {

/// A call reached an interface nobody bound. Writes "unbound interface: <name>" and aborts in debug
/// builds and wherever the check is fatal (tests set BUNGEO_FATAL_UNBOUND); otherwise the line is
/// written once per interface and the call answers its result type's empty value.
void ReportUnbound(const char* name);
/// Whether an unbound call aborts: on in debug builds or when BUNGEO_FATAL_UNBOUND is set to
/// anything but "0", unless `SetFatal` decided otherwise.
bool Fatal();
void SetFatal(bool fatal);

}  // namespace binding

/// An interface `I` that the root binds once, before the first call. A call while unbound is a
/// wiring fault that `binding::ReportUnbound` names; it is never skipped silently.
template <class I>
class Bound {
public:
    explicit Bound(const char* name) : name_(name) {}
    Bound(const Bound&) = delete;
    Bound& operator=(const Bound&) = delete;

    void Bind(I& impl) { impl_ = &impl; }
    bool IsBound() const { return impl_ != nullptr; }
    const char* name() const { return name_; }

    /// `(impl.*method)(args...)`.
    template <class R, class C, class... P, class... A>
    R Call(R (C::*method)(P...), A&&... args) const {
        static_assert(std::is_base_of_v<C, I>);
        if (!impl_) {
            binding::ReportUnbound(name_);
            return R();
        }
        return (impl_->*method)(std::forward<A>(args)...);
    }
    template <class R, class C, class... P, class... A>
    R Call(R (C::*method)(P...) const, A&&... args) const {
        static_assert(std::is_base_of_v<C, I>);
        if (!impl_) {
            binding::ReportUnbound(name_);
            return R();
        }
        return (impl_->*method)(std::forward<A>(args)...);
    }

private:
    const char* name_;
    I* impl_ = nullptr;
};

/// Where a view that comes and goes puts itself while it is on show (the HUD's parts, the lobby,
/// the tutorial screen). The root owns the slot; callers ask `OnShow()` and decide, each in its
/// place, what a call means while no view is on show.
template <class I>
class ViewSlot {
public:
    ViewSlot() = default;
    ViewSlot(const ViewSlot&) = delete;
    ViewSlot& operator=(const ViewSlot&) = delete;

    /// `view`, a part of `owner`, is on show from now until it detaches or `owner` is destroyed.
    void Attach(I& view, const engine::Object& owner) {
        view_ = &view;
        life_ = owner.LifeToken();
    }
    /// A view that is no engine object (a test's fake): on show until it detaches.
    void Attach(I& view) {
        view_ = &view;
        life_ = std::make_shared<bool>(true);
    }
    /// `view` goes; the slot empties only when `view` is the one on show.
    void Detach(const I& view) {
        if (view_ == &view) {
            view_ = nullptr;
            life_.reset();
        }
    }
    /// The view on show, or none.
    I* OnShow() const { return (view_ && life_ && *life_) ? view_ : nullptr; }

private:
    I* view_ = nullptr;
    std::shared_ptr<bool> life_;
};
