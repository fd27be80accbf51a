#pragma once

#include <cstdint>

#include "runtime/util/array.h"

// The game's 16.16 fixed-point maths (1.0 = 0x10000): products and quotients with 64-bit
// intermediates, dot products, lengths, square root, trigonometry and its inverses, angle
// wrapping, normalisation, interpolation and step curves, line-side tests, colour helpers and the
// FNV hash. Angles are 16.16 radians unless a name says degrees (Deg, Degrees: 16.16 degrees).
// Vectors are plain arrays of 16.16 components (x, y, z, w). Every operation is a pure function
// of its arguments, safe on any thread.
class MathExt {
public:
    static constexpr float FIXED_TO_FLOAT = 1.0f / 65536.0f;

    // Results of classifyPointsWRTLine.
    static constexpr signed char CLASSIFY_NEGATIVE_SIDE = -1;
    static constexpr signed char CLASSIFY_INTERSECTION = 0;
    static constexpr signed char CLASSIFY_POSITIVE_SIDE = 1;

    // Square roots of the 16.16 values 0..47 (about 256 x sqrt(i)).
    static const int Fsqrt_smallest_precalced[48];
    // Arc cosines of -65535..-65531 and of 65535 down to 65531, where the series is poor.
    static const int Facos_neg_percalc[5];
    static const int Facos_pos_percalc[5];

    // Plain integer helpers.
    static int sign(int v);
    static int power(int a, int n);
    static int clip(int v, int lo, int hi);
    // A 64-bit sum or product brought back to the int range: beyond it, the nearest limit.
    static int saturate(int64_t v);

    // Conversions.
    static int floatToFixed16(float v);
    static float fixed16ToFloat(int v);
    static short int16_16ToShort2_14(int v);
    static int short2_14ToInt16_16(short v);

    // Products and quotients. Fmul is (a x b) >> 16 in 64 bits, rounding toward minus infinity.
    static int Fmul(int a, int b);
    static int FmulLSL1(int a, int b);
    static int FmulASR8(int a, int b);
    static int FmulASR10(int a, int b);
    static int FmulASR14(int a, int b);
    static int Fpow(int a, int n);
    // (a << 16) / b in 64 bits, truncated toward zero; 0 for a zero divisor.
    static int Fdiv(int a, int b);

    // Dot and cross products: one 64-bit sum of the products, shifted once.
    static int Fdot2(const int* a, const int* b);
    static int Fdot3(const int* a, const int* b);
    static int Fdot4(const int* a, const int* b);
    static int Fdot4(const int* p, int index, const int* q);
    // q with column `index` of a row-major 4 x 4 matrix.
    static int Fdot4(const int* q, const int* m, int index);
    static int Fdot4(const int* q, const int* values, int index, int stride);
    static int Fdot4(const int* p, int pindex, const int* values, int index, int stride);
    static void Fcross3(const int* a, const int* b, int* out);

    // Squared lengths (sum of squares >> 16, truncated to 32 bits) and lengths.
    static int Fmag2Sqr(int x, int y);
    static int Fmag2Sqr(const int* v);
    static int Fmag3Sqr(int x, int y, int z);
    static int Fmag3Sqr(const int* v);
    static int Fmag4Sqr(const int* v);
    static int mag2Sqr(int a, int b);
    static int Fmag2(int x, int y);
    static int Fmag2(const int* v);
    static int Fmag3(int x, int y, int z);
    static int Fmag3(const int* v);
    static float mag2(float a, float b);

    // Angle conversion and wrapping into -pi..pi (-180..180 degrees).
    static int degreesToRadiansF(int degrees);
    static int radiansToDegreesF(int radians);
    static float degreesToRadians(float degrees);
    static float radiansToDegrees(float radians);
    static int normaliseAngleRadiansF(int angle);
    static int normaliseAngleDegreesF(int angle);
    static float normaliseAngleRadians(float angle);
    static float normaliseAngleDegrees(float angle);
    // b - a, wrapped.
    static int getDiffBetweenAnglesF(int a, int b);
    static int getDiffBetweenAnglesDegF(int a, int b);

    // Trigonometry. Fsin(a) is Fcos(a - pi/2), so Fsin(0) is -1, one unit below zero.
    static int Fcos(int angle);
    static int Fsin(int angle);
    static int Ftan(int angle);
    static int Fsqrt(int v);
    static int Facos(int x);
    static int Fasin(int x);
    static int Fatan2(int y, int x);

    // Normalisation in place; a result along one axis is snapped to exactly +-1.0 there, so the
    // zero vector becomes (0, 1.0) and (0, 0, 1.0).
    static void normalise2(int* v);
    static void normalise3(int* v);
    // out = v scaled to unit length (without snapping); 0 when the length is below 1.
    static void getUnitVec2DFixed(const int* v, int* out);
    static void getUnitVec3DFixed(const int* v, int* out);
    static void getUnitVec2DFixed(const int* v, int* out, int length);
    static void getUnitVec3DFixed(const int* v, int* out, int length);

    // Interpolation and filtering.
    static int interp(int a, int b, int step);
    // cur moved toward target by (target - cur) x dt x rate, at least one unit, never past it.
    static int interpFilter(int cur, int target, int dt, int rate);
    static int interpFilter(float cur, float target, int dt, float rate);
    static int filter(int a, int b, int f);
    static int smoothstepF(int edge0, int edge1, int x);
    static int linearstepF(int edge0, int edge1, int x);
    static int parabolicstepF(int a, int b, int x);
    static float smoothstep(float edge0, float edge1, float x);
    static float linearstep(float edge0, float edge1, float x);
    static float parabolicstep(float x);
    static float parabolicstep(float a, float b, float x);
    static int minMaxFactorF(int min, int max, int factor);
    static void lerpi(const int* a, const int* b, int* out, int t, int n);
    static void lerpf(const float* a, const float* b, float* out, float t, int n);

    // Colours: 0xRRGGBB to and from the bytes r, g, b; per-channel blend of two 0xAARRGGBB colours
    // where t weights the first.
    static void intToRGB(signed char* bytes, int rgb);
    static int RGBtoInt(const signed char* bytes);
    static int interpARGB(int c1, int c2, int t);

    // Directions. Yaw is the angle of (x, z) in the ground plane.
    static int getVectorYawRad(int x, int y, int z);
    static int getVectorYawDeg(int x, int y, int z);
    static int getVectorPitchRad(int x, int y, int z);
    static int getVectorPitchDeg(int x, int y, int z);
    static void rotate2DVecF(const int* v, int* out, int angle);
    static void rotate2DVecF(int x, int y, int* out, int angle);
    static int angleBetweenVectors2D(const int* a, const int* b);
    // Between pi/2 and pi: acos of the cosine when negative, pi minus it otherwise.
    static int angleBetweenVectors3D(const int* a, const int* b);

    // Lines.
    static void getLineNormal2DCW(const int* d, int* out);
    static void getLineNormal2DCCW(const int* d, int* out);
    // line = (x1, y1, x2, y2).
    static int pointLineDistance2D(const int* p, const int* line);
    static float solveLineEqForZ(float x1, float z1, float x2, float z2, float x);
    static float solveLineEqForX(float x1, float z1, float x2, float z2, float z);
    // Positive on the normal's side of the line through point.
    static int classifyPointWRTLine(int x, int y, const int* normal, const int* point);
    // points: rows (x, y). INTERSECTION as soon as both sides are seen, else POSITIVE_SIDE when
    // any point is on the positive side, else NEGATIVE_SIDE (also for no points).
    static signed char classifyPointsWRTLine(const midp::array<midp::array<int>>& points, const int* normal,
                                             const int* point);

    // 32-bit FNV hash of the bytes: FNV-1a when alternate is true, FNV-1 otherwise. A length of
    // 0 or less gives the offset basis 0x811C9DC5.
    static int fnv1(const void* data, int length, bool alternate);
};
