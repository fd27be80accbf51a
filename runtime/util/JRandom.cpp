#include "runtime/util/JRandom.h"

#include "runtime/lang/String.h"
#include "runtime/lang/System.h"

namespace midp {

namespace {

constexpr unsigned long long MULTIPLIER = 0x5DEECE66DULL;
constexpr unsigned long long ADDEND = 0xBULL;
constexpr unsigned long long MASK = (1ULL << 48) - 1;

}  // namespace

MIDP_DEFINE_CLASS_DESCRIPTOR(Random, "java.util.Random", new JRandom())

JRandom::JRandom() {
    setSeed(System::currentTimeMillis());
}

JRandom::JRandom(long long seed) {
    setSeed(seed);
}

void JRandom::setSeed(long long seed) {
    m_seed = (static_cast<unsigned long long>(seed) ^ MULTIPLIER) & MASK;
}

int JRandom::next(int bits) {
    m_seed = (m_seed * MULTIPLIER + ADDEND) & MASK;
    return static_cast<int>(m_seed >> (48 - bits));
}

int JRandom::nextInt() {
    return next(32);
}

int JRandom::nextInt(int n) {
    if (n <= 0) {
        // A negative bound has no meaning, and for some the rejection loop below never ends.
        next(31);
        return 0;
    }
    if ((n & -n) == n) return static_cast<int>((static_cast<long long>(n) * next(31)) >> 31);
    int bits;
    int val;
    do {
        bits = next(31);
        val = bits % n;
        // bits - val + (n - 1) overflows to negative exactly when bits lies in the incomplete last
        // block of n values; those draws are rejected so that every result is equally likely.
    } while (static_cast<int>(static_cast<unsigned int>(bits - val) + static_cast<unsigned int>(n - 1)) < 0);
    return val;
}

float JRandom::nextFloat() {
    return static_cast<float>(next(24)) / static_cast<float>(1 << 24);
}

Class* JRandom::getClass() {
    return new RandomClass();
}

}  // namespace midp
