/*
 * Reverses a float's four bytes through its bit pattern, without numeric conversion.
 */
#include "runtime/Float.h"

#include <bit>

#include "runtime/Integer.h"

namespace midp {

float Float::reverseBytes(float value) {
    return std::bit_cast<float>(Integer::reverseBytes(std::bit_cast<int>(value)));
}

}  // namespace midp
