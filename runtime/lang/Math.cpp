#include "runtime/lang/Math.h"

#include <cmath>
#include <numbers>

#include "framework/MathExt.h"

namespace midp {

namespace {

// The angle in 16.16 fixed point, truncated toward zero. Angles too large for 32-bit 16.16 are
// first reduced to one turn (the fixed-point cosine works modulo a turn anyway).
int toFixedAngle(float radians) {
    if (!(std::fabs(radians) < 32768.0f)) {
        radians = static_cast<float>(std::fmod(static_cast<double>(radians), 2.0 * std::numbers::pi));
        if (std::isnan(radians)) radians = 0.0f;
    }
    return static_cast<int>(radians * 65536.0f);
}

}  // namespace

float Math::sqrt(float x) {
    if (!(x > 0.0f)) return 0.0f;
    return std::sqrt(x);
}

float Math::cos(float radians) {
    return static_cast<float>(MathExt::Fcos(toFixedAngle(radians))) * (1.0f / 65536.0f);
}

float Math::sin(float radians) {
    return static_cast<float>(MathExt::Fsin(toFixedAngle(radians))) * (1.0f / 65536.0f);
}

}  // namespace midp
