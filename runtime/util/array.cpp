/*
 * Keeps the type-independent part of arrays: allocating a block, counting its holders and letting
 * it go. The base constructor leaves the elements raw, and array<T> zeroes or builds them
 * afterwards.
 */
#include "runtime/util/array.h"

#include <climits>
#include <cstdio>

#include "runtime/lang/String.h"

namespace midp {

MIDP_DEFINE_CLASS_DESCRIPTOR(Array, "[", nullptr)

Class* array_base::getClass() {
    return new ArrayClass();
}

bool array_base::fits(long long n, size_t elementSize) {
    if (n < 0 || n > INT_MAX) return false;
    // Dividing the limit avoids overflowing a product: four-byte elements allow at most 2147483647
    // / 4 = 536870911.
    return elementSize == 0 || static_cast<size_t>(n) <= static_cast<size_t>(INT_MAX) / elementSize;
}

array_base::array_base(long long n, size_t elementSize) {
    if (n <= 0) return;
    void* storage = fits(n, elementSize) ? __raw_alloc(static_cast<size_t>(n) * elementSize) : nullptr;
    if (!storage) {
        std::printf("array: %lld elements of %zu bytes cannot be allocated, array left empty\n", n,
                    elementSize);
        return;
    }
    data = new array_data();
    data->elements = storage;
    data->elementSize = static_cast<int>(elementSize);
    data->elementCount = static_cast<int>(n);
    data->ownsElements = 1;
    data->_incRef();
    length = static_cast<int>(n);
}

array_base::array_base(const array_base& other) : Object(other), length(other.length), data(other.data) {
    INCREF(data);
}

// The moved-from handle is left empty, so the block's count stays unchanged.
array_base::array_base(array_base&& other) noexcept
    : Object(other), length(std::exchange(other.length, 0)), data(std::exchange(other.data, nullptr)) {}

void* array_base::discard() {
    array_data* old = data;
    data = nullptr;
    length = 0;
    if (!old || !old->_decRef()) return nullptr;
    void* storage = old->ownsElements ? old->elements : nullptr;
    delete old;
    return storage;
}

void array_base::setLengthAndData(int newLength, array_data* newData) {
    INCREF(newData);
    // For an array<T> this virtual call destroys the elements and frees the storage itself.
    discard();
    data = newData;
    length = newLength;
}

}  // namespace midp
