#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/text/NetFormat.h"

/// How an item names itself in the picker's error messages: a record by its Korean name, anything
/// printable as it prints, anything else by its address.
template <class T>
std::string PickerItemText(const T& item) {
    if constexpr (std::is_pointer_v<T> && requires { item->name_ko; }) {
        return item ? std::string(item->name_ko) : std::string("null");
    } else if constexpr (requires(std::ostream & os) { os << item; }) {
        std::ostringstream os;
        os << item;
        return os.str();
    } else {
        std::ostringstream os;
        os << static_cast<const void*>(&item);
        return os.str();
    }
}

/// Draws one item at random, each with the chance weight ÷ sum of weights. Items are compared with
/// `==` (the game keeps record pointers, so the same record is the same item). The sum and the
/// normalised weights are cached and recomputed lazily after a change.
///
/// Items keep one fixed visiting order: a new item goes to the end, unless a removal has freed a
/// position, in which case it takes the most recently freed one. The order changes which random
/// value lands on which item, never an item's chance.
///
/// Errors are thrown as `std::invalid_argument` (an item added twice), `std::out_of_range` (an
/// item that is not in the table) and `std::runtime_error` (a draw that finds no item).
/// Where pickers made without a seed take theirs: the device's entropy, unless a run has fixed the
/// sequence with `FixPickerSeeds` (the balance simulator does, so a game seed replays its draws).
inline std::optional<std::mt19937_64>& PickerSeedSource() {
    static std::optional<std::mt19937_64> source;
    return source;
}
inline void FixPickerSeeds(uint64_t seed) {
    PickerSeedSource().emplace(seed);
}

template <class T>
class WeightedRandomPicker {
    static uint64_t NextSeed() {
        auto& source = PickerSeedSource();
        return source ? (*source)() : std::random_device{}();
    }

public:
    /// An (item, weight) pair in the order the table visits them.
    using Pair = std::pair<T, double>;

    /// A random source seeded differently on every run (unless the run fixed the seeds, below).
    WeightedRandomPicker() : randomInstance(NextSeed()) {}
    explicit WeightedRandomPicker(int _seed) : randomInstance(static_cast<uint64_t>(_seed)) {}

    double SumOfWeights() {
        CalculateSumIfDirty();
        return _sumOfWeights;
    }

    bool CheckSkillTable(const T& _skill) const { return Find(_skill).has_value(); }

    void Add(const T& _item, double _weight) {
        Insert(_item, _weight);
        isDirty = true;
    }
    void Add(const std::vector<Pair>& pairs) {
        for (const auto& [item, weight] : pairs) {
            Insert(item, weight);
        }
        isDirty = true;
    }

    void Remove(const T& _item) {
        const size_t slot = SlotOf(_item);
        slots[slot].reset();
        freed.push_back(slot);
        --count;
        isDirty = true;
    }

    void ModifyWeight(const T& _item, double _weight) {
        slots[SlotOf(_item)]->weight = _weight;
        isDirty = true;
    }

    void ReSeed(int _seed) { randomInstance.seed(static_cast<uint64_t>(_seed)); }

    T GetRandomPick() {
        // 53 random bits make a double uniform in [0, 1), the same on every platform.
        const double r = static_cast<double>(randomInstance() >> 11) * 0x1.0p-53;
        return GetRandomPick(r * SumOfWeights());
    }

    /// The item a point on the cumulative scale falls on: the first whose running total is strictly
    /// above it, so a boundary belongs to the later item and a weight of 0 is never drawn. Values
    /// below 0 count as 0, values from the sum up as just under the sum.
    T GetRandomPick(double _randomValue) {
        double v = _randomValue > 0 ? _randomValue : 0;
        const double sum = SumOfWeights();
        // The top of the scale belongs to the last item that can be drawn; a value on it would
        // otherwise fall past every item. (Stepping just below the sum instead fails once the sum is
        // so large that the step is lost in rounding.) Weights that are all 0 still find nothing.
        if (v >= sum) {
            for (auto slot = slots.rbegin(); slot != slots.rend(); ++slot) {
                if (*slot && (*slot)->weight > 0) {
                    return (*slot)->item;
                }
            }
            v = 0;
        }
        double current = 0;
        for (const auto& slot : slots) {
            if (!slot) {
                continue;
            }
            current += slot->weight;
            if (v < current) {
                return slot->item;
            }
        }
        throw std::runtime_error(
            engine::Format("Unreachable - [Random Value : {0}, Current Value : {1}]", v, current));
    }

    double GetWeight(const T& _item) const { return slots[SlotOf(_item)]->weight; }

    double GetNormalizedWeight(const T& _item) {
        CalculateSumIfDirty();
        return normalized[SlotOf(_item)];
    }

    /// The items and their weights in visiting order.
    std::vector<Pair> GetItemDictReadonly() const {
        std::vector<Pair> items;
        items.reserve(count);
        for (const auto& slot : slots) {
            if (slot) {
                items.emplace_back(slot->item, slot->weight);
            }
        }
        return items;
    }

    /// The items and their normalised weights in visiting order.
    std::vector<Pair> GetNormalizedItemDictReadonly() {
        CalculateSumIfDirty();
        std::vector<Pair> items;
        items.reserve(count);
        for (size_t i = 0; i < slots.size(); ++i) {
            if (slots[i]) {
                items.emplace_back(slots[i]->item, normalized[i]);
            }
        }
        return items;
    }

    size_t Count() const { return count; }

private:
    struct Entry {
        T item;
        double weight;
    };

    std::optional<size_t> Find(const T& item) const {
        for (size_t i = 0; i < slots.size(); ++i) {
            if (slots[i] && slots[i]->item == item) {
                return i;
            }
        }
        return std::nullopt;
    }

    size_t SlotOf(const T& item) const {
        if (std::optional<size_t> slot = Find(item)) {
            return *slot;
        }
        throw std::out_of_range(
            engine::Format("[{0}] 아이템이 목록에 존재하지 않습니다.", PickerItemText(item)));
    }

    void Insert(const T& item, double weight) {
        if (Find(item)) {
            throw std::invalid_argument("An item with the same key has already been added. Key: " +
                                        PickerItemText(item));
        }
        if (!freed.empty()) {
            slots[freed.back()] = Entry{item, weight};
            freed.pop_back();
        } else {
            slots.push_back(Entry{item, weight});
        }
        ++count;
    }

    void CalculateSumIfDirty() {
        if (!isDirty) {
            return;
        }
        isDirty = false;
        _sumOfWeights = 0;
        for (const auto& slot : slots) {
            if (slot) {
                _sumOfWeights += slot->weight;
            }
        }
        UpdateNormalizedDict();
    }

    // A sum of 0 gives the quotients of a division by zero; nothing fails here.
    void UpdateNormalizedDict() {
        normalized.assign(slots.size(), 0);
        for (size_t i = 0; i < slots.size(); ++i) {
            if (slots[i]) {
                normalized[i] = slots[i]->weight / _sumOfWeights;
            }
        }
    }

    std::mt19937_64 randomInstance;
    /// Items by position; a removed item leaves its position empty until the next add takes it.
    std::vector<std::optional<Entry>> slots;
    /// Freed positions, the most recent last.
    std::vector<size_t> freed;
    std::vector<double> normalized;
    size_t count = 0;
    bool isDirty = true;
    double _sumOfWeights = 0;
};
