#pragma once

#include "runtime/lang/String.h"

namespace midp {

MIDP_DECLARE_CLASS_DESCRIPTOR(Integer);

// A boxed 32-bit int with the int-to-text helpers.
class Integer : public Object {
public:
    static constexpr int MAX_VALUE = 2147483647;
    static constexpr int MIN_VALUE = -2147483647 - 1;

    explicit Integer(int value) : m_value(value) {}

    int intValue() const { return m_value; }
    Class* getClass() override;

    // The four bytes in reverse order (0x11223344 becomes 0x44332211).
    static int reverseBytes(int value);
    // Signed decimal text.
    static String toString(int value);
    // Upper-case hexadecimal digits, no prefix, no leading zeros ("0" for zero).
    static String toHexString(unsigned int value);

private:
    int m_value;
};

}  // namespace midp
