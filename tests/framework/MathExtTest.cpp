/*
 * Checks the fixed-point and float helpers of MathExt, where a fixed-point number is an int
 * counting 1/65536ths. A table pins exact results, rounding included, and sweeps then compare the
 * approximations with double precision under a set tolerance. Further tests cover inputs near the
 * ends of the int range, angle wrapping, filters that approach a target, and vector and line
 * geometry. Tests share nothing but the constants and the two conversions at the top, so they can
 * run in any order.
 */
#include "framework/MathExt.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

// 1.0 in fixed point.
constexpr int ONE = 0x10000;
constexpr int PI = 205887;
// Pi / 2 is 102943.7 units and is rounded up here, so twice this value is one unit more than PI.
constexpr int HALF_PI = 102944;
// Exactly twice PI, so the table can state wrapped angles without a rounding error: 3 * PI less
// one turn is PI.
constexpr int TWO_PI = 411774;

double toDouble(int v) {
    return v / 65536.0;
}
// Drops the rest towards zero instead of rounding, so a result can be almost one unit short of the
// exact value.
int toFixed(double v) {
    return static_cast<int>(v * 65536.0);
}

// One table row. The call is made while the table is built, and the text names it when the
// comparison fails.
struct Golden {
    const char* what;
    int actual;
    int expected;
};

// The library's documented exact values.
TEST(MathExt, GoldenValues) {
    // Rows pin down rounding and limits as well as plain values. Fmul rounds down, so -1 times 1
    // is -1, while Fdiv truncates towards zero and gives 0 for a zero divisor. A filter step too
    // small to count becomes one unit: interpFilter(10, 0, 1, 1) is 9. degreesToRadiansF uses 1144
    // units a degree, so 180 degrees give 205920 and not PI. interpARGB truncates both shares
    // before adding them: blue halfway between 255 and 1 is 127 + 0 = 0x7F. The sign row packs
    // three results into one number: -100 + 0 + 1 = -99.
    const Golden cases[] = {
        {"Fcos(0)", MathExt::Fcos(0), ONE},
        {"Fcos(pi)", MathExt::Fcos(PI), -ONE},
        {"Fcos(-pi)", MathExt::Fcos(-PI), -ONE},
        {"Fsin(0)", MathExt::Fsin(0), -1},
        {"Fcos(pi/2)", MathExt::Fcos(HALF_PI), -1},
        {"Fsqrt(1.0)", MathExt::Fsqrt(ONE), ONE},
        {"Fsqrt(47)", MathExt::Fsqrt(47), 1755},
        {"Fsqrt(-5)", MathExt::Fsqrt(-5), 0},
        {"Fsqrt(INT_MIN)", MathExt::Fsqrt(INT_MIN), 0},
        {"Facos(1.0)", MathExt::Facos(ONE), 0},
        {"Facos(-1.0)", MathExt::Facos(-ONE), PI},
        {"Facos(65535)", MathExt::Facos(65535), 270},
        {"Facos(65531)", MathExt::Facos(65531), 809},
        {"Facos(-65535)", MathExt::Facos(-65535), 205525},
        {"Facos(-65531)", MathExt::Facos(-65531), 205077},
        {"Facos(2.0)", MathExt::Facos(2 * ONE), 0},
        {"Fasin(1.0)", MathExt::Fasin(ONE), HALF_PI},
        {"Fasin(-1.0)", MathExt::Fasin(-ONE), -HALF_PI},
        {"Fasin(0)", MathExt::Fasin(0), 0},
        {"Fatan2(0, -5)", MathExt::Fatan2(0, -5), PI},
        {"Fatan2(0, 0)", MathExt::Fatan2(0, 0), 0},
        {"Fatan2(5, 0)", MathExt::Fatan2(5, 0), HALF_PI},
        {"Fatan2(-5, 0)", MathExt::Fatan2(-5, 0), -HALF_PI},
        {"interpFilter(0, 10, 1, 1)", MathExt::interpFilter(0, 10, 1, 1), 1},
        {"interpFilter(10, 0, 1, 1)", MathExt::interpFilter(10, 0, 1, 1), 9},
        {"interpFilter large rate", MathExt::interpFilter(0, 10 * ONE, 33, 100 * ONE), 10 * ONE},
        {"interpFilter equal", MathExt::interpFilter(7, 7, 33, ONE), 7},
        {"normaliseAngleRadiansF(2 turns + 1000)", MathExt::normaliseAngleRadiansF(2 * TWO_PI + 1000), 1000},
        {"normaliseAngleRadiansF(pi)", MathExt::normaliseAngleRadiansF(PI), PI},
        {"normaliseAngleRadiansF(pi + 1)", MathExt::normaliseAngleRadiansF(PI + 1), PI + 1 - TWO_PI},
        {"normaliseAngleRadiansF(-pi - 1)", MathExt::normaliseAngleRadiansF(-PI - 1), -PI - 1 + TWO_PI},
        {"normaliseAngleRadiansF(1.5 turns)", MathExt::normaliseAngleRadiansF(3 * PI), PI},
        {"normaliseAngleDegreesF(190)", MathExt::normaliseAngleDegreesF(190 * ONE), -170 * ONE},
        {"normaliseAngleDegreesF(-725)", MathExt::normaliseAngleDegreesF(-725 * ONE), -5 * ONE},
        {"getDiffBetweenAnglesF(-3, 3)", MathExt::getDiffBetweenAnglesF(-3 * ONE, 3 * ONE), 6 * ONE - TWO_PI},
        {"getDiffBetweenAnglesDegF(170, -170)", MathExt::getDiffBetweenAnglesDegF(170 * ONE, -170 * ONE),
         20 * ONE},
        {"Fmul(-1, 1) rounds down", MathExt::Fmul(-1, 1), -1},
        {"Fmul(1.5, -2.0)", MathExt::Fmul(3 * ONE / 2, -2 * ONE), -3 * ONE},
        {"Fmul wraps past 2^47", MathExt::Fmul(1 << 30, 1 << 30), 0},
        {"FmulLSL1", MathExt::FmulLSL1(ONE, ONE), 2 * ONE},
        {"FmulASR8", MathExt::FmulASR8(ONE, ONE), 256},
        {"FmulASR14", MathExt::FmulASR14(ONE, ONE), 4},
        {"Fdiv(1.0, 3.0)", MathExt::Fdiv(ONE, 3 * ONE), 21845},
        {"Fdiv(-1.0, 3.0) truncates", MathExt::Fdiv(-ONE, 3 * ONE), -21845},
        {"Fdiv(7.0, 2.0)", MathExt::Fdiv(7 * ONE, 2 * ONE), 7 * ONE / 2},
        {"Fdiv by zero", MathExt::Fdiv(5 * ONE, 0), 0},
        {"Fpow(2.0, 3)", MathExt::Fpow(2 * ONE, 3), 8 * ONE},
        {"Fpow(2.0, 0)", MathExt::Fpow(2 * ONE, 0), ONE},
        {"power(3, 4)", MathExt::power(3, 4), 81},
        {"power(3, -1)", MathExt::power(3, -1), 1},
        {"clip inside", MathExt::clip(5, 0, 10), 5},
        {"clip high", MathExt::clip(50, 0, 10), 10},
        {"clip with lo > hi", MathExt::clip(5, 8, 2), 8},
        {"sign", MathExt::sign(-7) * 100 + MathExt::sign(0) * 10 + MathExt::sign(9), -99},
        {"short2_14ToInt16_16(0x3FFF)", MathExt::short2_14ToInt16_16(0x3FFF), ONE},
        {"short2_14ToInt16_16(-16383)", MathExt::short2_14ToInt16_16(-16383), -ONE},
        {"short2_14ToInt16_16(-16382)", MathExt::short2_14ToInt16_16(-16382), -65528},
        {"int16_16ToShort2_14(1.0)", MathExt::int16_16ToShort2_14(ONE), 0x4000},
        {"floatToFixed16(-1.5)", MathExt::floatToFixed16(-1.5f), -3 * ONE / 2},
        {"floatToFixed16 saturates", MathExt::floatToFixed16(1e20f), INT_MAX},
        {"degreesToRadiansF(180)", MathExt::degreesToRadiansF(180 * ONE), 180 * 1144},
        {"radiansToDegreesF(1.0)", MathExt::radiansToDegreesF(ONE), 3754936},
        {"mag2Sqr", MathExt::mag2Sqr(3, 4), 25},
        {"Fmag2Sqr(3.0, 4.0)", MathExt::Fmag2Sqr(3 * ONE, 4 * ONE), 25 * ONE},
        {"Fmag2(3.0, 4.0)", MathExt::Fmag2(3 * ONE, 4 * ONE), MathExt::Fsqrt(25 * ONE)},
        {"smoothstepF below", MathExt::smoothstepF(ONE, 2 * ONE, 0), 0},
        {"smoothstepF at the upper edge", MathExt::smoothstepF(ONE, 2 * ONE, 2 * ONE), ONE},
        {"smoothstepF halfway", MathExt::smoothstepF(0, 2 * ONE, ONE), ONE / 2},
        {"smoothstepF equal edges", MathExt::smoothstepF(ONE, ONE, ONE), ONE},
        {"linearstepF quarter", MathExt::linearstepF(0, 4 * ONE, ONE), ONE / 4},
        {"parabolicstepF midpoint", MathExt::parabolicstepF(0, 2 * ONE, ONE), ONE},
        {"parabolicstepF zero width", MathExt::parabolicstepF(ONE, ONE, ONE), 0},
        {"minMaxFactorF", MathExt::minMaxFactorF(10 * ONE, 20 * ONE, ONE / 2), 15 * ONE},
        {"filter", MathExt::filter(10 * ONE, 20 * ONE, ONE / 4), 35 * ONE / 2},
        {"interp up", MathExt::interp(0, 10, 4), 4},
        {"interp does not pass", MathExt::interp(8, 10, 4), 10},
        {"interp down", MathExt::interp(10, 0, 15), 0},
        {"interpARGB weights the first colour", MathExt::interpARGB(0xFF000000, 0x00FF00FF, ONE),
         INT_MIN + 0x7F000000},
        {"interpARGB halfway", MathExt::interpARGB(0xFF0000FF, 0x00000001, ONE / 2), 0x7F00007F},
        {"getVectorYawRad along +z", MathExt::getVectorYawRad(0, 5 * ONE, ONE), 0},
        {"getVectorYawRad along +x", MathExt::getVectorYawRad(ONE, 0, 0), HALF_PI},
        {"getVectorYawDeg along +x", MathExt::getVectorYawDeg(ONE, 0, 0),
         MathExt::radiansToDegreesF(HALF_PI)},
        {"getVectorPitchRad straight up", MathExt::getVectorPitchRad(0, ONE, 0), HALF_PI},
    };
    // EXPECT keeps going after a mismatch, so one run lists all the rows that differ.
    for (const Golden& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

TEST(MathExt, Fnv1KnownVectors) {
    struct Case {
        const char* text;
        unsigned int fnv1;
        unsigned int fnv1a;
    };
    // With no bytes to hash, both forms return the starting value 0x811C9DC5. They differ in
    // order: FNV-1 multiplies and then xors the byte in, FNV-1a xors first, which the last
    // argument selects.
    const Case cases[] = {
        {"", 0x811C9DC5u, 0x811C9DC5u},
        {"a", 0x050C5D7Eu, 0xE40C292Cu},
        {"foobar", 0x31F0B262u, 0xBF9CF968u},
    };
    for (const Case& c : cases) {
        int length = static_cast<int>(std::strlen(c.text));
        // The hash comes back as a signed int, so it is cast to compare with constants that have
        // the top bit set.
        EXPECT_EQ(static_cast<unsigned int>(MathExt::fnv1(c.text, length, false)), c.fnv1) << c.text;
        EXPECT_EQ(static_cast<unsigned int>(MathExt::fnv1(c.text, length, true)), c.fnv1a) << c.text;
    }
    // A negative length hashes nothing and gives the starting value.
    EXPECT_EQ(static_cast<unsigned int>(MathExt::fnv1("abc", -4, true)), 0x811C9DC5u);
    // Bytes count as 0..255.
    const unsigned char high[] = {0xFF, 0x80};
    // The same two bytes as above, seen as signed. Without masking, -1 would be widened to 32 set
    // bits and change the hash.
    const signed char highSigned[] = {-1, -128};
    EXPECT_EQ(MathExt::fnv1(high, 2, true), MathExt::fnv1(highSigned, 2, true));
}

// The fixed-point functions against double precision over their ranges.
TEST(MathExt, AccuracyAgainstDouble) {
    double cosError = 0;
    // Four turns either way. The step of 97 units doesn't divide a turn, so later turns are
    // sampled at other angles than the first.
    for (int a = -4 * TWO_PI; a <= 4 * TWO_PI; a += 97) {
        // Must match to the last bit, not just within the tolerance.
        EXPECT_EQ(MathExt::Fcos(a), MathExt::Fcos(-a)) << "even at " << a;
        cosError = std::max(cosError, std::fabs(toDouble(MathExt::Fcos(a)) - std::cos(toDouble(a))));
        cosError = std::max(cosError, std::fabs(toDouble(MathExt::Fsin(a)) - std::sin(toDouble(a))));
    }
    // About 26 units of 1/65536, for sine and cosine together.
    EXPECT_LT(cosError, 0.0004);

    double sqrtError = 0;
    for (int v = 0; v <= 1000 * ONE; v += 641) {
        double exact = std::sqrt(toDouble(v));
        // The error is relative for roots above 1 and absolute below. Dividing by a root close to
        // 0 would make an error of a single unit look huge.
        sqrtError =
            std::max(sqrtError, std::fabs(toDouble(MathExt::Fsqrt(v)) - exact) / std::max(exact, 1.0));
    }
    EXPECT_LT(sqrtError, 0.001);

    // Starting at -1.0, steps of 7 units don't land on 1.0 exactly; GoldenValues has that end.
    double acosError = 0;
    for (int x = -ONE; x <= ONE; x += 7)
        acosError = std::max(acosError, std::fabs(toDouble(MathExt::Facos(x)) - std::acos(toDouble(x))));
    EXPECT_LT(acosError, 0.003);

    double atanError = 0;
    // Half a degree a step, for one full turn.
    for (int i = 0; i < 720; ++i) {
        double angle = i * std::numbers::pi / 360;
        // From short vectors to ones near the largest coordinate that fixed point can hold, about
        // 32768.
        for (double radius : {1.0, 50.0, 1000.0, 30000.0}) {
            int y = toFixed(radius * std::sin(angle));
            int x = toFixed(radius * std::cos(angle));
            // The reference gets the truncated x and y, so the loss in toFixed isn't counted as an
            // error of Fatan2.
            double error = std::fabs(toDouble(MathExt::Fatan2(y, x)) - std::atan2(y, x));
            // Near the seam at pi the two answers can have opposite signs, as with 3.14 and -3.14.
            // They differ by 6.28 as numbers but by about 0.003 as directions, so the shorter way
            // round is used.
            atanError = std::max(atanError, std::min(error, 2 * std::numbers::pi - error));
        }
    }
    EXPECT_LT(atanError, 0.015);
}

// Angles, lengths and products whose 32-bit intermediates used to overflow.
TEST(MathExt, LargeInputsStayCorrect) {
    // The cosine folds the angle into quarter turns with the library's own 1/pi; past 16384
    // radians twice the angle no longer fits 32 bits.
    for (int a : {INT_MAX, INT_MIN, 1 << 30, -(3 << 29), 2000000000}) {
        // Repeats the folding in 64 bits: 20861 is 65536 / pi, and the mask keeps the part below
        // four quarter turns. For PI this gives 411774 * 20861 >> 16 = 131073, two quarter turns
        // and one unit. Comparing with the true cosine of the angle wouldn't do, because the small
        // error in 20861 grows with the angle.
        long long quarterTurns = ((2 * std::llabs(static_cast<long long>(a)) * 20861) >> 16) & 0x3FFFF;
        double expected = std::cos(quarterTurns / 65536.0 * std::numbers::pi / 2);
        EXPECT_NEAR(toDouble(MathExt::Fcos(a)), expected, 0.001) << a;
    }
    // A direction 1000 units long: its squared length does not fit 32 bits.
    EXPECT_NEAR(toDouble(MathExt::Fatan2(1000 * ONE, 1000 * ONE)), std::numbers::pi / 4, 0.005);
    // Both coordinates negative, so the angle must come out between -pi and -pi / 2.
    EXPECT_NEAR(toDouble(MathExt::Fatan2(-700 * ONE, -2000 * ONE)), std::atan2(-700.0, -2000.0), 0.005);
    // INT_MIN has no positive counterpart in 32 bits, so this fails if a coordinate is simply
    // negated as an int.
    EXPECT_NEAR(toDouble(MathExt::Fatan2(INT_MIN, INT_MIN)), -3 * std::numbers::pi / 4, 0.005);
    EXPECT_NEAR(toDouble(MathExt::Fmag2(3000 * ONE, 4000 * ONE)), 5000.0, 1.0);
    EXPECT_NEAR(toDouble(MathExt::Fmag3(300 * ONE, 0, -400 * ONE)), 500.0, 0.1);
    // The length would be 32768 times the square root of 2, about 46341, which fixed point can't
    // hold. The result stops at INT_MAX instead of turning negative.
    EXPECT_EQ(MathExt::Fmag2(INT_MIN, INT_MIN), INT_MAX);

    // A 3-4-5 triangle of length 500, so the unit vector is (0, 0.6, 0.8).
    int v[3] = {0, 300 * ONE, 400 * ONE};
    MathExt::normalise3(v);
    EXPECT_NEAR(toDouble(v[1]), 0.6, 0.02);
    EXPECT_NEAR(toDouble(v[2]), 0.8, 0.02);

    // Far-apart angles: the difference is wrapped, not overflowed.
    int diff = MathExt::getDiffBetweenAnglesF(-2000000000, 2000000000);
    EXPECT_GE(diff, -PI);
    EXPECT_LE(diff, PI);
    EXPECT_EQ(MathExt::Fdiv(INT_MIN, 0), 0);
}

// Angles beyond one and a half turns are wrapped fully into -pi..pi (and -180..180 degrees).
TEST(MathExt, AngleWrappingReachesTheRange) {
    // Both signs, and values just before and after one and a half turns, where taking off a single
    // turn stops being enough.
    for (double turns : {0.6, 1.4, 1.6, 2.7, -2.7, 3.2, -9.9, 500.3}) {
        int angle = toFixed(turns * 2 * std::numbers::pi);
        int wrapped = MathExt::normaliseAngleRadiansF(angle);
        EXPECT_GE(wrapped, -PI) << turns;
        EXPECT_LE(wrapped, PI) << turns;
        // Being in range isn't enough, the direction must also be kept. For 0.6 turns the angle is
        // 247064 and the wrapped one 247064 - 411774 = -164710, so the difference is exactly one
        // turn.
        EXPECT_EQ((static_cast<long long>(angle) - wrapped) % TWO_PI, 0) << "whole turns only, " << turns;

        int degrees = toFixed(turns * 360);
        int wrappedDegrees = MathExt::normaliseAngleDegreesF(degrees);
        EXPECT_GE(wrappedDegrees, -180 * ONE) << turns;
        EXPECT_LE(wrappedDegrees, 180 * ONE) << turns;
        EXPECT_EQ((static_cast<long long>(degrees) - wrappedDegrees) % (360 * ONE), 0) << turns;

        float f = MathExt::normaliseAngleRadians(static_cast<float>(turns * 2 * std::numbers::pi));
        // std::remainder wraps to the nearest whole turn, the same range as here. The tolerance
        // leaves room for float spacing: at 500.3 turns, some 3143 radians, neighbouring floats
        // are about 0.00024 apart.
        EXPECT_NEAR(f, std::remainder(turns * 2 * std::numbers::pi, 2 * std::numbers::pi), 2e-3) << turns;
        float d = MathExt::normaliseAngleDegrees(static_cast<float>(turns * 360));
        EXPECT_NEAR(d, std::remainder(turns * 360, 360.0), 0.05) << turns;
    }
    // The ends of the int range, where adding or taking off a turn in the wrong direction would
    // overflow.
    EXPECT_GE(MathExt::normaliseAngleRadiansF(INT_MIN), -PI);
    EXPECT_LE(MathExt::normaliseAngleRadiansF(INT_MAX), PI);
    // NaN has to come back as NaN, and the call has to end.
    EXPECT_TRUE(std::isnan(MathExt::normaliseAngleDegrees(NAN)));
    // At this size a float minus 360 is the same float, so taking off turns one by one would never
    // finish.
    EXPECT_LE(std::fabs(MathExt::normaliseAngleDegrees(1e30f)), 180.0f);
}

TEST(MathExt, InterpFilterMovesTowardTheTarget) {
    // A difference of 300.0 at a 33 ms frame: diff x dt no longer fits 32 bits.
    int cur = 0;
    int target = 300 * ONE;
    int next = MathExt::interpFilter(cur, target, 33, ONE / 100);
    EXPECT_GT(next, cur);
    EXPECT_LE(next, target);
    // The step is difference times milliseconds times rate, shifted down once at the end: 19660800
    // * 33 * 655 = 424,968,192,000, which needs 64 bits, and >> 16 gives 6484500, about 98.9.
    EXPECT_EQ(next, static_cast<int>((static_cast<long long>(target) * 33 * (ONE / 100)) >> 16));
    // The same in the other direction, across zero and with twice the difference.
    int back = MathExt::interpFilter(target, -target, 33, ONE / 100);
    EXPECT_LT(back, target);
    EXPECT_GE(back, -target);
    // Extremes never overshoot or wrap.
    EXPECT_EQ(MathExt::interpFilter(INT_MIN, INT_MAX, 1000, ONE), INT_MAX);
    EXPECT_EQ(MathExt::interpFilter(INT_MAX, INT_MIN, 1000, ONE), INT_MIN);

    // The float form: small steps become one unit in the direction of the integer difference.
    EXPECT_EQ(MathExt::interpFilter(0.0f, 10.0f, 1, 0.01f), 1);
    // Here the difference of 0.5 is itself 0 as an integer, so there is no direction to step in
    // and the value stays.
    EXPECT_EQ(MathExt::interpFilter(0.0f, 0.5f, 1, 0.01f), 0);
    // The step would be 1000 and is cut off at the target.
    EXPECT_EQ(MathExt::interpFilter(0.0f, 10.0f, 100, 1.0f), 10);
    EXPECT_EQ(MathExt::interpFilter(5.0f, 0.0f, 10, 0.1f), 0);
}

TEST(MathExt, Normalise) {
    struct Case {
        int in[3];
        int out[3];
    };
    // A zero vector becomes +z, so callers get a unit vector in any case. The third case, -3 units
    // or about -0.00005, is too short to have a usable length and also gives +z, although it
    // points the other way.
    const Case cases3[] = {
        {{0, 0, 0}, {0, 0, ONE}},       {{0, 0, -3 * ONE}, {0, 0, -ONE}}, {{0, 0, -3}, {0, 0, ONE}},
        {{0, 7 * ONE, 0}, {0, ONE, 0}}, {{-ONE / 2, 0, 0}, {-ONE, 0, 0}},
    };
    for (const Case& c : cases3) {
        // Copied because normalise3 overwrites its argument and the cases are const.
        int v[3] = {c.in[0], c.in[1], c.in[2]};
        MathExt::normalise3(v);
        EXPECT_EQ(v[0], c.out[0]);
        EXPECT_EQ(v[1], c.out[1]);
        EXPECT_EQ(v[2], c.out[2]);
    }
    int zero2[2] = {0, 0};
    MathExt::normalise2(zero2);
    // In two dimensions the fallback for a zero vector is the second axis.
    EXPECT_EQ(zero2[0], 0);
    EXPECT_EQ(zero2[1], ONE);
    int diagonal[2] = {3 * ONE, -4 * ONE};
    MathExt::normalise2(diagonal);
    EXPECT_NEAR(toDouble(diagonal[0]), 0.6, 0.001);
    EXPECT_NEAR(toDouble(diagonal[1]), -0.8, 0.001);

    int unit[3];
    const int tiny[3] = {0, 0, 3};
    MathExt::getUnitVec3DFixed(tiny, unit);
    EXPECT_EQ(unit[2], 0) << "no snapping, and a length below 1 gives 0";
    const int along[2] = {5 * ONE, 0};
    MathExt::getUnitVec2DFixed(along, unit);
    EXPECT_NEAR(toDouble(unit[0]), 1.0, 0.001);
    // unit[0] still holds about 1.0 from the call before, so reading 0 shows that an argument of 0
    // makes the method write zeros rather than leave the output alone.
    MathExt::getUnitVec2DFixed(along, unit, 0);
    EXPECT_EQ(unit[0], 0);
}

TEST(MathExt, VectorsAndLines) {
    const int a[4] = {ONE, 2 * ONE, 3 * ONE, 4 * ONE};
    const int b[4] = {2 * ONE, ONE, -ONE, ONE / 2};
    // In units of 1.0 the products are 2, 2, -3 and 2, so the sums over two, three and four
    // components are 4, 1 and 3.
    EXPECT_EQ(MathExt::Fdot2(a, b), 4 * ONE);
    EXPECT_EQ(MathExt::Fdot3(a, b), ONE);
    EXPECT_EQ(MathExt::Fdot4(a, b), 3 * ONE);
    // 1 + 4 + 9 + 16 = 30, and the shorter forms stop at 5 and 14.
    EXPECT_EQ(MathExt::Fmag4Sqr(a), 30 * ONE);
    EXPECT_EQ(MathExt::Fmag2Sqr(a), 5 * ONE);
    EXPECT_EQ(MathExt::Fmag3Sqr(a), 14 * ONE);
    EXPECT_EQ(MathExt::Fmag2(a), MathExt::Fsqrt(5 * ONE));
    EXPECT_EQ(MathExt::Fmag3(a), MathExt::Fsqrt(14 * ONE));
    // Column 1 is at indices 1, 5, 9 and 13 and holds 1.0 to 4.0. The raw 1 at index 0 belongs to
    // column 0 and must not be picked up.
    const int m[16] = {1, ONE, 0, 0, 0, 2 * ONE, 0, 0, 0, 3 * ONE, 0, 0, 0, 4 * ONE, 0, 0};
    EXPECT_EQ(MathExt::Fdot4(a, m, 1), 30 * ONE) << "column 1 of the row-major matrix";
    // The 9s are fillers that a stride of 2 has to skip: 1 + 2 + 3 + 4 = 10.
    const int strided[8] = {ONE, 9, ONE, 9, ONE, 9, ONE, 9};
    EXPECT_EQ(MathExt::Fdot4(a, strided, 0, 2), 10 * ONE);
    // Starts with a filler too, so the vector is read from offset 1.
    const int shifted[5] = {0, ONE, 2 * ONE, 3 * ONE, 4 * ONE};
    EXPECT_EQ(MathExt::Fdot4(shifted, 1, strided, 0, 2), 10 * ONE);
    EXPECT_EQ(MathExt::Fdot4(shifted, 1, a), 30 * ONE);

    int x[3] = {ONE, 0, 0};
    const int y[3] = {0, ONE, 0};
    MathExt::Fcross3(x, y, x);
    EXPECT_EQ(x[0], 0);
    EXPECT_EQ(x[1], 0);
    EXPECT_EQ(x[2], ONE) << "x cross y is z, also when the result overwrites an operand";

    int normal[2];
    const int d[2] = {ONE, 2 * ONE};
    // For a direction (dx, dy) this gives (-dy, dx), and the CCW form gives the opposite (dy,
    // -dx). Neither is scaled to unit length.
    MathExt::getLineNormal2DCW(d, normal);
    EXPECT_EQ(normal[0], -2 * ONE);
    EXPECT_EQ(normal[1], ONE);
    MathExt::getLineNormal2DCCW(d, normal);
    EXPECT_EQ(normal[0], 2 * ONE);
    EXPECT_EQ(normal[1], -ONE);

    int r[2];
    // A positive quarter turn takes the first axis to the second.
    MathExt::rotate2DVecF(ONE, 0, r, HALF_PI);
    EXPECT_NEAR(toDouble(r[0]), 0.0, 0.001);
    EXPECT_NEAR(toDouble(r[1]), 1.0, 0.001);

    const int px[2] = {ONE, 0};
    const int py[2] = {0, ONE};
    EXPECT_NEAR(toDouble(MathExt::angleBetweenVectors2D(px, py)), std::numbers::pi / 2, 0.005);
    const int u3[3] = {ONE, 0, 0};
    const int v3[3] = {0, 0, 2 * ONE};
    const int w3[3] = {-3 * ONE, 0, 0};
    // v3 is two units long, so the angle mustn't depend on the inputs being unit vectors. The
    // allowed 200 units are about 0.003 radians.
    EXPECT_NEAR(MathExt::angleBetweenVectors3D(u3, v3), HALF_PI, 200);
    EXPECT_EQ(MathExt::angleBetweenVectors3D(u3, u3), PI) << "parallel vectors give pi";
    EXPECT_EQ(MathExt::angleBetweenVectors3D(u3, w3), PI) << "opposite vectors give pi";

    // Point (0, 2) from the x axis through the origin: distance 2 on the negative turning side.
    const int p[2] = {0, 2 * ONE};
    const int line[4] = {0, 0, 5 * ONE, 0};
    // Compares the size alone, as fabs drops the sign that tells the side.
    EXPECT_NEAR(std::fabs(toDouble(MathExt::pointLineDistance2D(p, line))), 2.0, 0.01);

    // The line through (1, 1) and (3, 5): z = 1 + 2 (x - 1).
    EXPECT_FLOAT_EQ(MathExt::solveLineEqForZ(1, 1, 3, 5, 2), 3.0f);
    // The inverse of the call above, with the same line: z = 3 is reached at x = 2.
    EXPECT_FLOAT_EQ(MathExt::solveLineEqForX(1, 1, 3, 5, 3), 2.0f);
    EXPECT_FLOAT_EQ(MathExt::mag2(3, 4), 5.0f);

    signed char rgb[3];
    MathExt::intToRGB(rgb, 0x12AB34);
    // 0xAB doesn't fit a signed byte and is stored as -85. RGBtoInt has to mask it, otherwise its
    // sign bits would spill over the red part and the round trip below would fail.
    EXPECT_EQ(rgb[1], static_cast<signed char>(0xAB));
    EXPECT_EQ(MathExt::RGBtoInt(rgb), 0x12AB34);

    int lerped[2];
    // The last argument is the number of components, so just the first two of the four are
    // blended: 1.0 + (2.0 - 1.0) / 4 = 1.25.
    MathExt::lerpi(a, b, lerped, ONE / 4, 2);
    EXPECT_EQ(lerped[0], 5 * ONE / 4);
    float fl[1];
    const float fa[1] = {2.0f};
    const float fb[1] = {4.0f};
    MathExt::lerpf(fa, fb, fl, 0.25f, 1);
    EXPECT_FLOAT_EQ(fl[0], 2.5f);
    // Halfway, t is 0.5 and t * t * (3 - 2 * t) = 0.25 * 2 = 0.5.
    EXPECT_FLOAT_EQ(MathExt::smoothstep(0, 2, 1), 0.5f);
    EXPECT_FLOAT_EQ(MathExt::linearstep(0, 2, 2), 1.0f);
    EXPECT_FLOAT_EQ(MathExt::parabolicstep(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(MathExt::parabolicstep(0, 2, 2), 1.0f);
}

TEST(MathExt, ClassifyPointsAgainstALine) {
    // The line x = 1 with its normal pointing to +x.
    const int normal[2] = {ONE, 0};
    const int point[2] = {ONE, 0};
    // Builds the array of x, y rows that classifyPointsWRTLine takes. An empty list gives an array
    // without rows, which is the first case.
    auto rows = [](std::vector<std::pair<int, int>> pts) {
        midp::array<midp::array<int>> a = midp::array2D<int>(static_cast<int>(pts.size()), 2);
        for (int i = 0; i < a.length; ++i) {
            a[i][0] = pts[static_cast<size_t>(i)].first;
            a[i][1] = pts[static_cast<size_t>(i)].second;
        }
        return a;
    };
    struct Case {
        std::vector<std::pair<int, int>> points;
        signed char expected;
    };
    // A point's side follows from its offset along the normal: (2, 0) is 2 - 1 = 1 in front of the
    // line. Points on the line don't count for either side, so one of them beside a point in front
    // still gives the positive side. If no point is in front, the answer is the negative side,
    // also for no points at all or when all lie on the line. Points on both sides give an
    // intersection.
    const Case cases[] = {
        {{}, MathExt::CLASSIFY_NEGATIVE_SIDE},
        {{{ONE, 0}, {ONE, 5 * ONE}}, MathExt::CLASSIFY_NEGATIVE_SIDE},
        {{{2 * ONE, 0}, {ONE, ONE}}, MathExt::CLASSIFY_POSITIVE_SIDE},
        {{{0, 0}, {ONE, ONE}}, MathExt::CLASSIFY_NEGATIVE_SIDE},
        {{{0, 0}, {3 * ONE, 9 * ONE}, {-ONE, 0}}, MathExt::CLASSIFY_INTERSECTION},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MathExt::classifyPointsWRTLine(rows(c.points), normal, point), c.expected)
            << c.points.size() << " points";
    }
    // The single-point form is checked by sign: x = 3 lies 2 in front of the line.
    EXPECT_GT(MathExt::classifyPointWRTLine(3 * ONE, 0, normal, point), 0);
}

}  // namespace
