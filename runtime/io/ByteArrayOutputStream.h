#pragma once

#include "runtime/io/OutputStream.h"

namespace midp {

MIDP_DECLARE_CLASS_DESCRIPTOR(ByteArrayOutputStream);

// An output stream that collects its bytes in a growing array. Single-byte writes double the
// buffer when it is full; block writes grow it to exactly the size needed.
class ByteArrayOutputStream : public OutputStream {
public:
    array<signed char> buf;  // its length is the capacity
    int count = 0;           // bytes written

    ByteArrayOutputStream();  // capacity 32
    // The given capacity; an empty buffer when it is 0 or less.
    explicit ByteArrayOutputStream(int capacity);

    Class* getClass() override;

    // False (nothing written) when the buffer is full and cannot grow.
    bool write(unsigned char b) override;
    // Appends the bytes in one copy; false (nothing written) for a negative len or when the
    // buffer cannot grow to hold them.
    bool write(const void* b, int len) override;
    using OutputStream::write;

    // Grows the buffer to exactly minCapacity when it is smaller, keeping its whole old content;
    // false (the buffer unchanged) when an array of that size cannot be made.
    bool ensureCapacity(long long minCapacity);
    // A new array of exactly the bytes written (an empty array when none were).
    array<signed char> toByteArray() const;
};

}  // namespace midp
