/*
 * Serves bytes from memory held by the caller, through a window given by offset and count. The
 * read position and the mark count from the window's start, so reads add offset to reach the
 * source. Reads and skips stop at count.
 */
#include "runtime/io/ByteArrayInputStream.h"

#include <algorithm>
#include <cstring>

#include "runtime/lang/String.h"

namespace midp {

MIDP_DEFINE_CLASS_DESCRIPTOR(ByteArrayInputStream, "java.io.ByteArrayInputStream", nullptr)

ByteArrayInputStream::ByteArrayInputStream(signed char* bytes, int len)
    : buf(bytes), bufLength(std::max(len, 0)), count(std::max(len, 0)) {}

ByteArrayInputStream::ByteArrayInputStream(array<signed char>& bytes, int windowOffset, int len)
    : buf(bytes.elements()), bufLength(bytes.length) {
    // The window never reaches outside the array, whatever the caller asked for.
    offset = std::clamp(windowOffset, 0, bufLength);
    // Must follow the clamping of offset, which decides the room left: with 10 elements, offset 7
    // and len 5, count becomes 3.
    count = std::clamp(len, 0, bufLength - offset);
}

ByteArrayInputStream::ByteArrayInputStream(array<signed char>& bytes)
    : ByteArrayInputStream(bytes, 0, bytes.length) {}

Class* ByteArrayInputStream::getClass() {
    return new ByteArrayInputStreamClass();
}

void ByteArrayInputStream::mark(int) {
    markPosition = pos;
}

int ByteArrayInputStream::read() {
    if (pos >= count) return -1;
    // The cast keeps a stored -1 apart from the end of data: it is returned as 255.
    return static_cast<unsigned char>(buf[offset + pos++]);
}

int ByteArrayInputStream::read(signed char* b, int len) {
    int n = std::min(len, count - pos);
    if (n <= 0) return 0;
    std::memcpy(b, buf + offset + pos, static_cast<size_t>(n));
    pos += n;
    return n;
}

void ByteArrayInputStream::reset() {
    // Without an earlier mark this goes back to the window's start.
    pos = markPosition;
}

int ByteArrayInputStream::skip(long n) {
    if (n <= 0) return 0;
    int step = static_cast<int>(std::min<long>(n, count - pos));
    pos += step;
    return step;
}

}  // namespace midp
