#pragma once

#include "runtime/lang/Object.h"

namespace midp {

MIDP_DECLARE_CLASS_DESCRIPTOR(Random);

// The 48-bit linear congruential generator of the standard API's random class: equal seeds give
// equal sequences. One generator belongs to one thread (it has no lock).
class JRandom : public Object {
public:
    // Seeded with the current time in milliseconds.
    JRandom();
    explicit JRandom(long long seed);

    void setSeed(long long seed);
    // 32 random bits.
    int nextInt();
    // Uniform in 0..n-1. n must be positive; 0 or less gives 0 (after one draw, as 0 always did).
    int nextInt(int n);
    // Uniform in [0, 1), in steps of 2^-24.
    float nextFloat();

    Class* getClass() override;

protected:
    // The next `bits` random bits (1..32) as an int.
    int next(int bits);

private:
    unsigned long long m_seed = 0;  // only the low 48 bits are ever set
};

}  // namespace midp
