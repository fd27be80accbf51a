#pragma once

#include <algorithm>

#include "runtime/lang/Object.h"

namespace midp {

MIDP_DECLARE_CLASS_DESCRIPTOR(Vector);

// Growable vector of counted object references. Each stored element holds one reference,
// taken through its Object part. Capacity grows linearly by the capacity increment.
template <class T>
class VectorSE : public Object {
public:
    int capacityIncrement = 10;
    int capacity = 0;
    int count = 0;
    T** items = nullptr;

    VectorSE() : VectorSE(10) {}

    explicit VectorSE(int initialCapacity, int increment = 10) : capacityIncrement(increment) {
        if (initialCapacity > 0) {
            capacity = initialCapacity;
            items = new T*[static_cast<size_t>(capacity)]();
        }
    }

    VectorSE(const VectorSE&) = delete;
    VectorSE& operator=(const VectorSE&) = delete;

    ~VectorSE() override {
        for (int i = 0; i < count; ++i) {
            T* element = items[i];
            items[i] = nullptr;
            DECREF(asObject(element));
        }
        count = 0;
        delete[] items;
    }

    Class* getClass() override { return new VectorClass(); }

    // Grows the table to exactly n slots when it has fewer; references are not touched.
    void ensureCapacity(int n) {
        if (capacity >= n) return;
        T** table = new T*[static_cast<size_t>(n)]();
        std::copy(items, items + count, table);
        delete[] items;
        items = table;
        capacity = n;
    }

    void addElement(T* element) {
        if (count == capacity) ensureCapacity(count + growth());
        int slot = count++;
        store(slot, element);
    }

    int size() const { return count; }

    T* elementAt(int index) const { return items[index]; }

    void setElementAt(T* element, int index) { store(index, element); }

    // Removes the first slot holding this very pointer; later elements move down one slot.
    void removeElement(T* element) {
        int index = 0;
        while (index < count && items[index] != element) ++index;
        if (index == count) return;
        for (int i = index; i + 1 < count; ++i) store(i, items[i + 1]);
        --count;
        T* last = items[count];
        items[count] = nullptr;
        DECREF(asObject(last));
    }

private:
    static ReferenceCounted* asObject(T* element) { return static_cast<Object*>(element); }

    // A non-positive increment (which the program never asks for) doubles the capacity instead.
    int growth() const { return capacityIncrement > 0 ? capacityIncrement : std::max(count, 1); }

    void store(int index, T* element) {
        INCREF(asObject(element));
        T* old = items[index];
        items[index] = element;
        DECREF(asObject(old));
    }
};

}  // namespace midp
