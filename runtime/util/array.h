#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "runtime/lang/Object.h"

namespace midp {

// The storage block that the copies of one array share.
struct array_data : public ReferenceCounted {
    void* elements = nullptr;
    int elementSize = 0;
    int elementCount = 0;
    unsigned char ownsElements = 1;
};

MIDP_DECLARE_CLASS_DESCRIPTOR(Array);

// The array handle: a length and a counted reference to a shared block. An empty array
// (length 0) never has a block.
class array_base : public Object {
public:
    int length = 0;
    array_data* data = nullptr;

    Class* getClass() override;

    // True when an array of n elements of elementSize bytes can be made: n and its size in bytes
    // both fit the runtime's 32-bit sizes (at most INT_MAX). Computed without overflow.
    static bool fits(long long n, size_t elementSize);

    // Detaches the handle and drops its reference on the block. Returns the storage that the
    // caller must free when this was the last reference to an owning block, else null.
    virtual void* discard();

    // Takes a reference on the new block first, then discards the current one, then stores the
    // new block and length, so an array assigned to itself stays intact.
    void setLengthAndData(int newLength, array_data* newData);

protected:
    array_base() = default;
    // A block of n elements: none for n <= 0; for a size that does not fit (or that the allocator
    // refuses) none either, with one printed line, never a shorter block.
    array_base(long long n, size_t elementSize);
    array_base(const array_base& other);
    array_base(array_base&& other) noexcept;
    ~array_base() override = default;
};

// Fixed-length array with shared, reference-counted storage: copies are references to one block.
// Elements start zeroed (class-type elements default-built); element access is not checked.
// An array whose size cannot be made is empty (length 0): callers that index it check its length.
template <class T>
class array : public array_base {
public:
    array() = default;

    explicit array(long long n) : array_base(n, sizeof(T)) {
        if (!data) return;
        T* elements = static_cast<T*>(data->elements);
        if constexpr (std::is_class_v<T>) {
            for (int i = 0; i < length; ++i) new (&elements[i]) T(T());
        } else {
            std::memset(static_cast<void*>(elements), 0, sizeof(T) * static_cast<size_t>(length));
        }
    }

    // True when an array of n elements can be made.
    static bool fits(long long n) { return array_base::fits(n, sizeof(T)); }

    array(const array& other) : array_base(other) {}
    array(array&& other) noexcept : array_base(std::move(other)) {}

    array& operator=(const array& other) {
        setLengthAndData(other.length, other.data);
        return *this;
    }

    array& operator=(array&& other) noexcept {
        if (&other != this) {
            array_data* old = data;
            data = std::exchange(other.data, nullptr);
            length = std::exchange(other.length, 0);
            release(old);
        }
        return *this;
    }

    ~array() override { array::discard(); }

    void* discard() override {
        array_data* old = data;
        data = nullptr;
        length = 0;
        release(old);
        return nullptr;
    }

    T& operator[](int index) { return static_cast<T*>(data->elements)[index]; }
    const T& operator[](int index) const { return static_cast<const T*>(data->elements)[index]; }

    // The first element, or null for an empty array (for bulk copies).
    T* elements() { return data ? static_cast<T*>(data->elements) : nullptr; }
    const T* elements() const { return data ? static_cast<const T*>(data->elements) : nullptr; }

private:
    // Drops one reference on a block; the last one destroys class-type elements and frees the storage.
    static void release(array_data* block) {
        if (!block || !block->_decRef()) return;
        void* storage = block->ownsElements ? block->elements : nullptr;
        int count = block->elementCount;
        delete block;
        if (!storage) return;
        if constexpr (std::is_class_v<T>) {
            T* elements = static_cast<T*>(storage);
            for (int i = 0; i < count; ++i) elements[i].~T();
        }
        __raw_dealloc(storage);
    }
};

// An array of `rows` independent rows of `columns` zeroed elements each (fewer rows when the
// table cannot be made).
template <class T>
array<array<T>> array2D(int rows, int columns) {
    array<array<T>> result(rows);
    for (int r = 0; r < result.length; ++r) result[r] = array<T>(columns);
    return result;
}

}  // namespace midp
