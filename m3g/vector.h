#pragma once

#include <cstddef>
#include <new>
#include <utility>

namespace m3g {

// The engine's growable array for the render queue and the renderer table: when an element is
// added to a full vector the capacity grows to capacity + capacity / 4 + 9 and the elements are
// moved over; clear destroys the elements and keeps the storage, so a queue that is filled and
// emptied every frame allocates only while it grows.
template <class T>
class vector {
public:
    vector() = default;
    ~vector() {
        clear();
        ::operator delete(items);
    }
    vector(const vector&) = delete;
    vector& operator=(const vector&) = delete;

    int size() const { return count; }
    int getCapacity() const { return capacity; }
    bool empty() const { return count == 0; }
    T& operator[](int index) { return items[index]; }
    const T& operator[](int index) const { return items[index]; }
    T* begin() { return items; }
    T* end() { return items + count; }
    const T* begin() const { return items; }
    const T* end() const { return items + count; }
    T& back() { return items[count - 1]; }

    void push_back(const T& value) {
        if (count == capacity) grow();
        new (items + count) T(value);
        ++count;
    }

    // Grows by the same steps as push_back until at least n elements fit.
    void reserve(int n) {
        while (capacity < n) grow();
    }

    void clear() {
        for (int i = 0; i < count; ++i) items[i].~T();
        count = 0;
    }

private:
    void grow() {
        const int next = capacity + capacity / 4 + 9;
        T* storage = static_cast<T*>(::operator new(sizeof(T) * static_cast<size_t>(next)));
        for (int i = 0; i < count; ++i) {
            new (storage + i) T(std::move(items[i]));
            items[i].~T();
        }
        ::operator delete(items);
        items = storage;
        capacity = next;
    }

    T* items = nullptr;
    int count = 0;
    int capacity = 0;
};

}  // namespace m3g
