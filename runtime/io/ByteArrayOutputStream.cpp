#include "runtime/io/ByteArrayOutputStream.h"

#include <cstring>

#include "runtime/lang/String.h"

namespace midp {

MIDP_DEFINE_CLASS_DESCRIPTOR(ByteArrayOutputStream, "java.io.ByteArrayOutputStream", nullptr)

ByteArrayOutputStream::ByteArrayOutputStream() : ByteArrayOutputStream(32) {}

ByteArrayOutputStream::ByteArrayOutputStream(int capacity) : buf(capacity > 0 ? capacity : 0) {}

Class* ByteArrayOutputStream::getClass() {
    return new ByteArrayOutputStreamClass();
}

bool ByteArrayOutputStream::write(unsigned char b) {
    if (count == buf.length) ensureCapacity(count == 0 ? 1 : count * 2);
    buf[count++] = static_cast<signed char>(b);
    return true;
}

bool ByteArrayOutputStream::write(const void* b, int len) {
    if (len < 0) return false;
    if (len == 0) return true;
    ensureCapacity(count + len);
    std::memcpy(buf.elements() + count, b, static_cast<size_t>(len));
    count += len;
    return true;
}

void ByteArrayOutputStream::ensureCapacity(int minCapacity) {
    if (buf.length >= minCapacity) return;
    array<signed char> grown(minCapacity);
    if (buf.length > 0) std::memcpy(grown.elements(), buf.elements(), static_cast<size_t>(buf.length));
    buf = std::move(grown);
}

array<signed char> ByteArrayOutputStream::toByteArray() const {
    array<signed char> copy(count);
    if (count > 0) std::memcpy(copy.elements(), buf.elements(), static_cast<size_t>(count));
    return copy;
}

}  // namespace midp
