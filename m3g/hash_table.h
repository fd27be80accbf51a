#pragma once

#include <cstdint>
#include <utility>

#include "m3g/vector.h"

namespace m3g {

// The renderer table of Graphics3D: items (key, value) in insertion order, found through a slot
// table with linear probing. The hash of a key is its address modulo the slot count. Before an
// insertion the slot table is rebuilt with 4n + 1 slots when it has fewer than 2n + 1, n being the
// item count with the new item, so it is never more than half full and every probe ends at its key
// or at an empty slot (counting the items before the insertion would fill a one-slot table with
// the first item, and the next lookup of another key would never end). Items are never removed. The table
// holds no reference to its keys; what it does with its values is its owner's business.
template <class K, class V>
class hash_table {
public:
    using pair = std::pair<K, V>;

    hash_table() = default;
    ~hash_table() { delete[] slots; }
    hash_table(const hash_table&) = delete;
    hash_table& operator=(const hash_table&) = delete;

    int size() const { return items.size(); }
    pair& item(int index) { return items[index]; }
    const pair& item(int index) const { return items[index]; }

    // The index of the key's item, or -1 when the probe ends at an empty slot.
    int find(K key) const {
        int slot = slotCount > 0 ? home(key) : 0;
        for (int probes = 0; probes < slotCount; ++probes, slot = (slot + 1) % slotCount) {
            const int index = slots[slot];
            if (index < 0) return -1;
            if (items[index].first == key) return index;
        }
        return -1;
    }

    // The key's item, appended with value when the key has none.
    pair& findOrInsert(K key, const V& value) {
        const int index = find(key);
        if (index >= 0) return items[index];
        const int n = items.size() + 1;
        if (slotCount < 2 * n + 1) rebuild(4 * n + 1);
        items.push_back(pair(key, value));
        slots[freeSlot(key)] = n - 1;
        return items[n - 1];
    }

private:
    int home(K key) const {
        return static_cast<int>(reinterpret_cast<std::uintptr_t>(key) %
                                static_cast<std::uintptr_t>(slotCount));
    }
    int freeSlot(K key) const {
        int slot = home(key);
        while (slots[slot] >= 0) slot = (slot + 1) % slotCount;
        return slot;
    }
    void rebuild(int count) {
        delete[] slots;
        slots = new int[static_cast<size_t>(count)];
        slotCount = count;
        for (int i = 0; i < count; ++i) slots[i] = -1;
        for (int i = 0; i < items.size(); ++i) slots[freeSlot(items[i].first)] = i;
    }

    vector<pair> items;
    int* slots = nullptr;
    int slotCount = 0;
};

}  // namespace m3g
