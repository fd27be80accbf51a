#pragma once

namespace midp {

// Float maths. cos and sin go through the game's 16.16 fixed-point functions, so they agree with
// the game logic to the last unit.
class Math {
public:
    static constexpr float E = 2.7182817f;
    static constexpr float PI = 3.1415927f;

    // The square root to float precision; 0 for negative input (and NaN).
    static float sqrt(float x);
    static float cos(float radians);
    static float sin(float radians);
};

}  // namespace midp
