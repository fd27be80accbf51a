#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace m3g {

// Float to integer, truncated toward zero, saturating: NaN gives 0 and values beyond the
// integer's range give its nearest limit. Values in range convert exactly as a plain cast does.
// Every float-to-integer conversion of the engine whose input is not known to be in range goes
// through here (the 16.16 getters, sample values, the loop reduction of keyframe time).
template <class Int>
Int saturatingTruncate(double value) {
    static_assert(std::numeric_limits<Int>::is_integer && std::numeric_limits<Int>::is_signed);
    if (std::isnan(value)) return 0;
    // 2^(bits - 1), exactly representable.
    const double limit = -static_cast<double>(std::numeric_limits<Int>::min());
    if (value >= limit) return std::numeric_limits<Int>::max();
    if (value < -limit) return std::numeric_limits<Int>::min();
    return static_cast<Int>(value);
}

// 16.16 fixed point (65536 is 1.0).
constexpr float FIXED_ONE = 65536.0f;

// The float times 65536, truncated toward zero (saturating).
inline int toFixed(float value) {
    return saturatingTruncate<int>(value * FIXED_ONE);
}

// The float times 65536, plus 0.5, truncated toward zero (saturating). The 0.5 is added in float
// before truncation, so negative values round toward zero by a half step: -1.0 gives -65535.
inline int toFixedRounded(float value) {
    return saturatingTruncate<int>(value * FIXED_ONE + 0.5f);
}

// A 16.16 value as float.
inline float fromFixed(int value) {
    return static_cast<float>(value) / FIXED_ONE;
}

}  // namespace m3g
