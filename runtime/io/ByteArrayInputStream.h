#pragma once

#include "runtime/io/InputStream.h"

namespace midp {

MIDP_DECLARE_CLASS_DESCRIPTOR(ByteArrayInputStream);

// An input stream over a window of bytes that it neither owns nor retains: whoever creates it
// keeps the bytes alive while the stream is read.
class ByteArrayInputStream : public InputStream {
public:
    signed char* buf = nullptr;  // the first source byte
    int bufLength = 0;           // length of the source array (stored only)
    int offset = 0;              // start of the readable window within the source
    int count = 0;               // length of the window
    int markPosition = 0;        // relative to the window's start
    int pos = 0;                 // relative to the window's start

    // A window of len bytes at bytes (none when len is negative).
    ByteArrayInputStream(signed char* bytes, int len);
    // A window of len bytes from the element at offset, clamped to the array.
    ByteArrayInputStream(array<signed char>& bytes, int offset, int len);
    // The whole array.
    explicit ByteArrayInputStream(array<signed char>& bytes);

    Class* getClass() override;

    int available() const override { return count - pos; }
    void mark(int readLimit) override;
    bool markSupported() const override { return true; }
    int read() override;
    // Copies min(len, bytes left) bytes; 0 at the end (never -1) and for len <= 0.
    int read(signed char* b, int len) override;
    void reset() override;
    // Advances by min(n, bytes left); 0 for n <= 0.
    int skip(long n) override;
    using InputStream::read;
};

}  // namespace midp
