/*
 * Collects written bytes in an array that grows on demand. Both write forms make room through
 * ensureCapacity, then store at count and advance it, so the elements from count up to the
 * capacity are not output yet. toByteArray copies just the written part, and later writes leave
 * that copy unchanged.
 */
#include "runtime/io/ByteArrayOutputStream.h"

#include <algorithm>
#include <climits>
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
    if (count == buf.length) {
        // Doubles the buffer, but never past the largest array there can be.
        long long grown = std::max(1LL, std::min(2LL * count, static_cast<long long>(INT_MAX)));
        // Starting from an empty buffer the capacities run 1, 2, 4, 8; at INT_MAX the size can no
        // longer exceed count, and the write fails.
        if (grown <= count || !ensureCapacity(grown)) return false;
    }
    buf[count++] = static_cast<signed char>(b);
    return true;
}

bool ByteArrayOutputStream::write(const void* b, int len) {
    if (len < 0) return false;
    if (len == 0) return true;
    // Widened before adding, so that count + len cannot overflow int.
    if (!ensureCapacity(static_cast<long long>(count) + len)) return false;
    std::memcpy(buf.elements() + count, b, static_cast<size_t>(len));
    count += len;
    return true;
}

bool ByteArrayOutputStream::ensureCapacity(long long minCapacity) {
    if (buf.length >= minCapacity) return true;
    array<signed char> grown(minCapacity);
    // The requested size is at least 1 here, so a length of 0 can only mean that the array was not
    // made.
    if (grown.length == 0) return false;
    if (buf.length > 0) std::memcpy(grown.elements(), buf.elements(), static_cast<size_t>(buf.length));
    buf = std::move(grown);
    return true;
}

array<signed char> ByteArrayOutputStream::toByteArray() const {
    array<signed char> copy(count);
    if (count > 0) std::memcpy(copy.elements(), buf.elements(), static_cast<size_t>(count));
    return copy;
}

}  // namespace midp
