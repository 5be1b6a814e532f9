#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

/// A list of listeners called in the order they were added. Listeners may add or remove listeners
/// (the usual "RemoveAllListeners then AddListener" rebinding) while the event is being invoked:
/// removed listeners stop being called at once and are freed after the outermost Invoke returns;
/// listeners added during an Invoke are first called by the next one.
template <class... Args>
class UIEvent {
public:
    using Listener = std::function<void(Args...)>;

    UIEvent() = default;
    UIEvent(const UIEvent&) = delete;
    UIEvent& operator=(const UIEvent&) = delete;

    /// Returns an id for RemoveListener.
    int AddListener(Listener fn) {
        entries_.push_back({nextId_, std::make_unique<Listener>(std::move(fn))});
        return nextId_++;
    }
    void RemoveListener(int id) {
        for (auto& e : entries_) {
            if (e.id == id) {
                Drop(e);
            }
        }
        Compact();
    }
    void RemoveAllListeners() {
        for (auto& e : entries_) {
            Drop(e);
        }
        Compact();
    }
    /// Number of listeners that would be called.
    int listenerCount() const {
        int n = 0;
        for (const auto& e : entries_) {
            n += e.fn != nullptr;
        }
        return n;
    }

    void Invoke(Args... args) {
        ++depth_;
        size_t count = entries_.size();
        for (size_t i = 0; i < count && i < entries_.size(); ++i) {
            if (Listener* fn = entries_[i].fn.get()) {
                (*fn)(args...);
            }
        }
        if (--depth_ == 0) {
            Compact();
            graveyard_.clear();
        }
    }

private:
    struct Entry {
        int id;
        std::unique_ptr<Listener> fn;
    };
    void Drop(Entry& e) {
        if (e.fn) {
            // A listener that is running must outlive its own call.
            graveyard_.push_back(std::move(e.fn));
        }
        if (depth_ == 0) {
            graveyard_.clear();
        }
    }
    void Compact() {
        if (depth_ == 0) {
            std::erase_if(entries_, [](const Entry& e) { return e.fn == nullptr; });
        }
    }

    std::vector<Entry> entries_;
    std::vector<std::unique_ptr<Listener>> graveyard_;
    int nextId_ = 1;
    int depth_ = 0;
};

}  // namespace engine
