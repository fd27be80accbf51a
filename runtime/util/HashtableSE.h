#pragma once

#include "runtime/util/VectorSE.h"
#include "runtime/util/array.h"

namespace midp {

MIDP_DECLARE_CLASS_DESCRIPTOR(Hashtable);

// Hash map from counted objects to counted objects: keys and values in insertion order in two
// vectors, and a linear-probing table of indexes into them (-1 empty, -2 removed).
template <class K, class V>
class HashtableSE : public Object {
public:
    static constexpr int EMPTY = -1;
    static constexpr int REMOVED = -2;

    VectorSE<K> keys{11};
    VectorSE<V> values{11};
    array<int> slots;

    HashtableSE() { ensureCapacity(11); }
    HashtableSE(const HashtableSE&) = delete;
    HashtableSE& operator=(const HashtableSE&) = delete;
    ~HashtableSE() override = default;  // the vectors release every key and value

    Class* getClass() override { return new HashtableClass(); }

    int size() const { return keys.size(); }

    // Rebuilds the probe table with n slots when it has fewer; entries keep their indexes.
    void ensureCapacity(int n) {
        if (slots.length >= n) return;
        slots = array<int>(n);
        for (int i = 0; i < n; ++i) slots[i] = EMPTY;
        for (int j = 0; j < keys.size(); ++j) {
            int slot = linearProbeForKeyOrEmptyOrRemoved(keys.elementAt(j));
            slots[slot] = j;
        }
    }

    // The first slot in probe order that is empty, removed or holds this key; -1 after a full cycle.
    int linearProbeForKeyOrEmptyOrRemoved(const K* key) const {
        int hash = hashOf(key);
        int size = slots.length;
        int start = (hash & 0x7FFFFFFF) % size;
        int slot = start;
        do {
            int entry = slots[slot];
            if (entry < 0 || matches(entry, key, hash)) return slot;
            slot = slot + 1 == size ? 0 : slot + 1;
        } while (slot != start);
        return -1;
    }

    // The value stored for the key, or null; no reference is taken.
    V* get(const K* key) const {
        int entry = find(key);
        return entry >= 0 ? values.elementAt(entry) : nullptr;
    }

    bool containsKey(const K* key) const { return find(key) >= 0; }

    void put(K* key, V* value) {
        int entry = find(key);
        if (entry >= 0) {
            values.setElementAt(value, entry);
            return;
        }
        if (keys.size() * 100 / slots.length > 74) ensureCapacity(slots.length * 2 + 1);
        int slot = linearProbeForKeyOrEmptyOrRemoved(key);
        while (slot < 0) {  // only a table full of removed entries gets here: grow and probe again
            ensureCapacity(slots.length * 2 + 1);
            slot = linearProbeForKeyOrEmptyOrRemoved(key);
        }
        slots[slot] = keys.size();
        keys.addElement(key);
        values.addElement(value);
    }

private:
    static int hashOf(const K* key) { return static_cast<const Object*>(key)->hashCode(); }

    bool matches(int entry, const K* key, int hash) const {
        const K* stored = keys.elementAt(entry);
        if (hashOf(stored) != hash) return false;
        return stored == key || static_cast<const Object*>(key)->equals(static_cast<const Object*>(stored));
    }

    // The index of the key's entry, or -1: removed slots are passed over, an empty slot ends the search.
    int find(const K* key) const {
        int hash = hashOf(key);
        int size = slots.length;
        int start = (hash & 0x7FFFFFFF) % size;
        int slot = start;
        do {
            int entry = slots[slot];
            if (entry == EMPTY) return -1;
            if (entry >= 0 && matches(entry, key, hash)) return entry;
            slot = slot + 1 == size ? 0 : slot + 1;
        } while (slot != start);
        return -1;
    }
};

}  // namespace midp
