#include "runtime/util/array.h"

#include "runtime/lang/String.h"

namespace midp {

MIDP_DEFINE_CLASS_DESCRIPTOR(Array, "[", nullptr)

Class* array_base::getClass() {
    return new ArrayClass();
}

array_base::array_base(int n, int elementSize) {
    if (n <= 0) return;
    data = new array_data();
    data->elements = __raw_alloc(static_cast<unsigned int>(n) * static_cast<unsigned int>(elementSize));
    data->elementSize = elementSize;
    data->elementCount = n;
    data->ownsElements = 1;
    data->_incRef();
    length = n;
}

array_base::array_base(const array_base& other) : Object(other), length(other.length), data(other.data) {
    INCREF(data);
}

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
    discard();
    data = newData;
    length = newLength;
}

}  // namespace midp
