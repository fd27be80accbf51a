/*
 * Breaks block writes down into calls of the virtual single-byte write, the one method a subclass
 * must define.
 */
#include "runtime/io/OutputStream.h"

#include "runtime/lang/String.h"

namespace midp {

MIDP_DEFINE_CLASS_DESCRIPTOR(OutputStream, "java.io.OutputStream", nullptr)

Class* OutputStream::getClass() {
    return new OutputStreamClass();
}

bool OutputStream::write(array<signed char>& b) {
    return write(b, 0, b.length);
}

bool OutputStream::write(array<signed char>& b, int offset, int len) {
    // Subtracting avoids the overflow that offset + len could cause; length 10 with offset 8
    // leaves room for 2.
    if (offset < 0 || len < 0 || len > b.length - offset) return false;
    bool ok = true;
    // The write stands before && so that it still runs once ok is false.
    for (int i = 0; i < len; ++i) ok = write(static_cast<unsigned char>(b[offset + i])) && ok;
    return ok;
}

bool OutputStream::write(const void* b, int len) {
    if (len < 0) return false;
    const unsigned char* bytes = static_cast<const unsigned char*>(b);
    bool ok = true;
    for (int i = 0; i < len; ++i) ok = write(bytes[i]) && ok;
    return ok;
}

bool OutputStream::close() {
    return true;
}

InputStream* OutputStream::getResourceAsStream(String*) {
    return nullptr;
}

}  // namespace midp
