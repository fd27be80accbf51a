/*
 * Converts ints to text and reverses their bytes, keeping no state between calls.
 */
#include "runtime/lang/Integer.h"

namespace midp {

MIDP_DEFINE_CLASS_DESCRIPTOR(Integer, "java.lang.Integer", nullptr)

Class* Integer::getClass() {
    return new IntegerClass();
}

int Integer::reverseBytes(int value) {
    // Unsigned, so the right shifts bring in zeros instead of copies of the sign bit.
    unsigned int v = static_cast<unsigned int>(value);
    return static_cast<int>((v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24));
}

String Integer::toString(int value) {
    return String(value);
}

String Integer::toHexString(unsigned int value) {
    static const char DIGITS[] = "0123456789ABCDEF";
    int count = 1;
    // One digit per four bits: 0x1A counts 2, and zero keeps the initial 1.
    for (unsigned int v = value >> 4; v != 0; v >>= 4) ++count;
    array<char> text(count + 1);  // zeroed, so the NUL is in place
    for (int i = count - 1; i >= 0; --i, value >>= 4) text[i] = DIGITS[value & 0xF];
    return String(text);
}

}  // namespace midp
