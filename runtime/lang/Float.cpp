/*
 * Swaps the bytes as an int, so no float arithmetic touches them.
 */
#include "runtime/lang/Float.h"

#include <bit>

#include "runtime/lang/Integer.h"

namespace midp {

float Float::reverseBytes(float value) {
    return std::bit_cast<float>(Integer::reverseBytes(std::bit_cast<int>(value)));
}

}  // namespace midp
