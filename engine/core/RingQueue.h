#pragma once

#include <cassert>
#include <cstddef>
#include <iterator>
#include <vector>

namespace engine {

/// A first-in, first-out queue in one ring buffer that grows by doubling and never shrinks, so a
/// queue that has reached its working size pushes and pops without allocating (a std::deque
/// allocates and frees a block every few dozen pushes).
template <class T>
class RingQueue {
public:
    template <class Q, class V>
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = V*;
        using reference = V&;

        Iterator() = default;
        Iterator(Q* queue, size_t index) : queue_(queue), index_(index) {}
        reference operator*() const { return (*queue_)[index_]; }
        pointer operator->() const { return &(*queue_)[index_]; }
        Iterator& operator++() {
            ++index_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator old = *this;
            ++index_;
            return old;
        }
        bool operator==(const Iterator& o) const { return queue_ == o.queue_ && index_ == o.index_; }

    private:
        Q* queue_ = nullptr;
        size_t index_ = 0;
    };
    using iterator = Iterator<RingQueue, T>;
    using const_iterator = Iterator<const RingQueue, const T>;

    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    size_t capacity() const { return slots_.size(); }

    void push_back(const T& value) {
        if (count_ == slots_.size()) {
            Grow();
        }
        slots_[(head_ + count_) % slots_.size()] = value;
        ++count_;
    }
    void pop_front() {
        assert(count_ > 0 && "pop_front of an empty queue");
        slots_[head_] = T{};
        head_ = (head_ + 1) % slots_.size();
        --count_;
    }
    T& front() { return (*this)[0]; }
    const T& front() const { return (*this)[0]; }
    T& back() { return (*this)[count_ - 1]; }
    const T& back() const { return (*this)[count_ - 1]; }
    /// Element `i` counted from the front (0 is the oldest).
    T& operator[](size_t i) {
        assert(i < count_);
        return slots_[(head_ + i) % slots_.size()];
    }
    const T& operator[](size_t i) const {
        assert(i < count_);
        return slots_[(head_ + i) % slots_.size()];
    }
    /// Empties the queue and keeps its storage.
    void clear() {
        while (count_ > 0) {
            pop_front();
        }
        head_ = 0;
    }
    /// Makes room for `n` elements at once.
    void reserve(size_t n) {
        while (slots_.size() < n) {
            Grow();
        }
    }

    iterator begin() { return {this, 0}; }
    iterator end() { return {this, count_}; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, count_}; }

private:
    void Grow() {
        std::vector<T> bigger(slots_.empty() ? 16 : slots_.size() * 2);
        for (size_t i = 0; i < count_; ++i) {
            bigger[i] = std::move((*this)[i]);
        }
        slots_ = std::move(bigger);
        head_ = 0;
    }

    std::vector<T> slots_;
    size_t head_ = 0;
    size_t count_ = 0;
};

}  // namespace engine
