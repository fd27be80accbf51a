/*
 * Builds the block read, the array reads and skip on the virtual single-byte read(), so a subclass
 * must supply only that one. The array forms go through the virtual block read and follow a
 * subclass that overrides it.
 */
#include "runtime/io/InputStream.h"

#include "runtime/lang/String.h"

namespace midp {

MIDP_DEFINE_CLASS_DESCRIPTOR(InputStream, "java.io.InputStream", nullptr)

Class* InputStream::getClass() {
    return new InputStreamClass();
}

int InputStream::available() const {
    return 0;
}

void InputStream::close() {}

void InputStream::mark(int) {}

bool InputStream::markSupported() const {
    return false;
}

int InputStream::read(signed char* b, int len) {
    if (len <= 0) return 0;
    for (int i = 0; i < len; ++i) {
        int c = read();
        // With 3 bytes left and len 8 this returns 3, and the next call returns -1.
        if (c == -1) return i == 0 ? -1 : i;
        b[i] = static_cast<signed char>(c);
    }
    return len;
}

void InputStream::reset() {}

std::string InputStream::failure() const {
    return {};
}

int InputStream::skip(long n) {
    if (n <= 0) return 0;
    // The count is tested before read() so that no byte beyond n is consumed.
    long skipped = 0;
    while (skipped < n && read() != -1) ++skipped;
    return static_cast<int>(skipped);
}

int InputStream::read(array<signed char>& b, int offset, int len) {
    // An empty array has no storage: hand a null destination on, which a zero length never touches.
    signed char* elements = b.elements();
    return read(elements ? elements + offset : nullptr, len);
}

int InputStream::read(array<signed char>& b) {
    return read(b, 0, b.length);
}

}  // namespace midp
