#include "framework/MathExt.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

namespace {

constexpr int ONE = 0x10000;
constexpr int PI = 205887;
constexpr int HALF_PI = 102944;
constexpr int TWO_PI = 411774;
constexpr int INV_PI = 20861;
constexpr int DEG_TO_RAD = 1144;
constexpr int RAD_TO_DEG = 3754936;
constexpr int DEG_180 = 0xB40000;
constexpr int DEG_360 = 0x1680000;
constexpr float PI_F = 3.1415927f;
constexpr float TWO_PI_F = 6.2831855f;

// Series coefficients in 16.16: 1/12, 1/30, 1/56 for the cosine; 1/6, 3/40, 15/336 for the
// arc sine and arc cosine.
constexpr int C_12 = 5461;
constexpr int C_30 = 2185;
constexpr int C_56 = 1170;
constexpr int S_3 = 10923;
constexpr int S_5 = 4915;
constexpr int S_7 = 2926;

// The low 32 bits of a 64-bit value (wrapping, as the 32-bit results of the library do).
int low32(int64_t v) {
    return static_cast<int>(v);
}

int64_t product(int a, int b) {
    return static_cast<int64_t>(a) * b;
}

// Sum of two or more 64-bit products without signed overflow; wraps like the hardware would.
int64_t wrappingSum(std::initializer_list<int64_t> terms) {
    uint64_t sum = 0;
    for (int64_t t : terms) sum += static_cast<uint64_t>(t);
    return static_cast<int64_t>(sum);
}

// (sum of squares) >> 16 without truncation: the 16.16 squared length of a long vector.
uint64_t squaredLengthWide(int x, int y, int z = 0) {
    uint64_t sum = static_cast<uint64_t>(product(x, x)) + static_cast<uint64_t>(product(y, y)) +
                   static_cast<uint64_t>(product(z, z));
    return sum >> 16;
}

// 16.16 square root of a 64-bit 16.16 value. Values that fit an int go to Fsqrt unchanged, so
// every length within the 32-bit range is exactly Fsqrt's; larger ones are scaled down by
// powers of four first and the root scaled back up.
int64_t sqrtWide(uint64_t v) {
    if (v <= static_cast<uint64_t>(INT_MAX)) return MathExt::Fsqrt(static_cast<int>(v));
    int k = 0;
    while ((v >> (2 * k)) > static_cast<uint64_t>(INT_MAX)) ++k;
    return static_cast<int64_t>(MathExt::Fsqrt(static_cast<int>(v >> (2 * k)))) << k;
}

// Float to int, truncating toward zero; out of range saturates and NaN gives 0.
int truncToInt(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483648.0f) return INT_MAX;
    if (v <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(v);
}

// Wraps into -half..half. Each step subtracts (or adds) max(1, |a| / full) whole turns; one step
// leaves angles beyond one and a half turns out of range, so the step repeats (at most twice).
int64_t wrapAngle(int64_t a, int64_t half, int64_t full) {
    while (a > half || a < -half) {
        if (a > half) {
            a -= full * std::max<int64_t>(1, a / full);
        } else {
            a += full * std::max<int64_t>(1, -a / full);
        }
    }
    return a;
}

float wrapAngleFloat(float a, float half, float full) {
    // Rounding makes each step only nearly exact for huge angles; they shrink by orders of
    // magnitude per step, so a few steps always suffice (NaN and infinities fall through).
    for (int i = 0; i < 8 && (a > half || a < -half); ++i) {
        if (a > half) {
            a -= full * std::max(1.0f, std::trunc(a / full));
        } else {
            a += full * std::max(1.0f, std::trunc(-a / full));
        }
    }
    return a;
}

// Fdiv over 64-bit operands (differences of two 16.16 values), 0 for a zero divisor.
int divWide(int64_t a, int64_t b) {
    if (b == 0) return 0;
    return low32(a * ONE / b);
}

void snap(int& v) {
    if (v != ONE && v != -ONE) v = v >= 0 ? ONE : -ONE;
}

}  // namespace

const int MathExt::Fsqrt_smallest_precalced[48] = {
    0,    256,  362,  443,  512,  572,  627,  677,  724,  768,  810,  849,  887,  923,  958,  991,
    1024, 1056, 1086, 1116, 1145, 1173, 1201, 1227, 1254, 1280, 1305, 1330, 1355, 1378, 1402, 1425,
    1448, 1471, 1493, 1515, 1536, 1557, 1578, 1599, 1619, 1639, 1659, 1679, 1698, 1717, 1736, 1755,
};
const int MathExt::Facos_neg_percalc[5] = {205525, 205375, 205260, 205163, 205077};
const int MathExt::Facos_pos_percalc[5] = {270, 512, 627, 724, 809};

// ---- plain integer helpers and conversions

int MathExt::sign(int v) {
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

int MathExt::power(int a, int n) {
    unsigned int r = 1;
    for (int i = 0; i < n; ++i) r *= static_cast<unsigned int>(a);
    return static_cast<int>(r);
}

int MathExt::clip(int v, int lo, int hi) {
    if (v > hi) v = hi;
    if (v < lo) v = lo;
    return v;
}

int MathExt::saturate(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

int MathExt::floatToFixed16(float v) {
    return truncToInt(v * 65536.0f);
}

float MathExt::fixed16ToFloat(int v) {
    return static_cast<float>(v) * FIXED_TO_FLOAT;
}

short MathExt::int16_16ToShort2_14(int v) {
    return static_cast<short>(v >> 2);
}

int MathExt::short2_14ToInt16_16(short v) {
    if (v == 0x3FFF) return ONE;
    if (v < -16382) return -ONE;
    return v * 4;
}

// ---- products and quotients

int MathExt::Fmul(int a, int b) {
    return low32(product(a, b) >> 16);
}
int MathExt::FmulLSL1(int a, int b) {
    return low32(product(a, b) >> 15);
}
int MathExt::FmulASR8(int a, int b) {
    return low32(product(a, b) >> 24);
}
int MathExt::FmulASR10(int a, int b) {
    return low32(product(a, b) >> 26);
}
int MathExt::FmulASR14(int a, int b) {
    return low32(product(a, b) >> 30);
}

int MathExt::Fpow(int a, int n) {
    int r = ONE;
    for (int i = 0; i < n; ++i) r = Fmul(r, a);
    return r;
}

// A zero divisor would trap; it gives 0, which every guarded caller treats as "no scale".
int MathExt::Fdiv(int a, int b) {
    return divWide(a, b);
}

// ---- dot and cross products

int MathExt::Fdot2(const int* a, const int* b) {
    return low32(wrappingSum({product(a[0], b[0]), product(a[1], b[1])}) >> 16);
}

int MathExt::Fdot3(const int* a, const int* b) {
    return low32(wrappingSum({product(a[0], b[0]), product(a[1], b[1]), product(a[2], b[2])}) >> 16);
}

int MathExt::Fdot4(const int* a, const int* b) {
    return Fdot4(a, 0, b, 0, 1);
}

int MathExt::Fdot4(const int* p, int index, const int* q) {
    return Fdot4(p + index, 0, q, 0, 1);
}

int MathExt::Fdot4(const int* q, const int* m, int index) {
    return Fdot4(q, 0, m, index, 4);
}

int MathExt::Fdot4(const int* q, const int* values, int index, int stride) {
    return Fdot4(q, 0, values, index, stride);
}

int MathExt::Fdot4(const int* p, int pindex, const int* values, int index, int stride) {
    const int* a = p + pindex;
    const int* b = values + index;
    return low32(wrappingSum({product(a[0], b[0]), product(a[1], b[stride]), product(a[2], b[2 * stride]),
                              product(a[3], b[3 * stride])}) >>
                 16);
}

void MathExt::Fcross3(const int* a, const int* b, int* out) {
    // Formed before storing, so out may be one of the operands.
    int x = Fmul(a[1], b[2]) - Fmul(a[2], b[1]);
    int y = Fmul(a[2], b[0]) - Fmul(a[0], b[2]);
    int z = Fmul(a[0], b[1]) - Fmul(a[1], b[0]);
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

// ---- lengths

int MathExt::Fmag2Sqr(int x, int y) {
    return low32(static_cast<int64_t>(squaredLengthWide(x, y)));
}
int MathExt::Fmag2Sqr(const int* v) {
    return Fmag2Sqr(v[0], v[1]);
}
int MathExt::Fmag3Sqr(int x, int y, int z) {
    return low32(static_cast<int64_t>(squaredLengthWide(x, y, z)));
}
int MathExt::Fmag3Sqr(const int* v) {
    return Fmag3Sqr(v[0], v[1], v[2]);
}
int MathExt::Fmag4Sqr(const int* v) {
    return Fdot4(v, v);
}

int MathExt::mag2Sqr(int a, int b) {
    return static_cast<int>(static_cast<unsigned int>(a) * static_cast<unsigned int>(a) +
                            static_cast<unsigned int>(b) * static_cast<unsigned int>(b));
}

// Lengths come from the untruncated squared length, so vectors longer than about 181.0 (whose
// squared length no longer fits 32 bits) still measure right; shorter ones get Fsqrt's result.
int MathExt::Fmag2(int x, int y) {
    return MathExt::saturate(sqrtWide(squaredLengthWide(x, y)));
}
int MathExt::Fmag2(const int* v) {
    return Fmag2(v[0], v[1]);
}
int MathExt::Fmag3(int x, int y, int z) {
    return MathExt::saturate(sqrtWide(squaredLengthWide(x, y, z)));
}
int MathExt::Fmag3(const int* v) {
    return Fmag3(v[0], v[1], v[2]);
}

float MathExt::mag2(float a, float b) {
    return std::sqrt(a * a + b * b);
}

// ---- angles

int MathExt::degreesToRadiansF(int degrees) {
    return Fmul(degrees, DEG_TO_RAD);
}
int MathExt::radiansToDegreesF(int radians) {
    return Fmul(radians, RAD_TO_DEG);
}
float MathExt::degreesToRadians(float degrees) {
    return degrees * 0.0174533f;
}
float MathExt::radiansToDegrees(float radians) {
    return radians * 57.29578f;
}

int MathExt::normaliseAngleRadiansF(int angle) {
    return low32(wrapAngle(int64_t{angle}, PI, TWO_PI));
}
int MathExt::normaliseAngleDegreesF(int angle) {
    return low32(wrapAngle(int64_t{angle}, DEG_180, DEG_360));
}
float MathExt::normaliseAngleRadians(float angle) {
    return wrapAngleFloat(angle, PI_F, TWO_PI_F);
}
float MathExt::normaliseAngleDegrees(float angle) {
    return wrapAngleFloat(angle, 180.0f, 360.0f);
}

// The difference is formed in 64 bits, so two far-apart angles cannot overflow before wrapping.
int MathExt::getDiffBetweenAnglesF(int a, int b) {
    return low32(wrapAngle(static_cast<int64_t>(b) - a, PI, TWO_PI));
}

int MathExt::getDiffBetweenAnglesDegF(int a, int b) {
    return low32(wrapAngle(static_cast<int64_t>(b) - a, DEG_180, DEG_360));
}

// ---- trigonometry

int MathExt::Fcos(int angle) {
    // The angle in quarter turns, modulo one turn. Twice the angle is formed in 64 bits: in 32
    // bits it overflows beyond about 16384 radians.
    int64_t twice = 2 * std::abs(static_cast<int64_t>(angle));
    int t = static_cast<int>(((twice * INV_PI) >> 16) & 0x3FFFF);
    int quadrant = t >> 16;
    int f = t & 0xFFFF;
    int sign = 1;
    if (quadrant & 1) {
        f = ONE - f;
        sign = -1;
    }
    if (quadrant & 2) sign = -sign;
    // Taylor series of the folded angle h (0..pi/2), four times 1 - h^2/2 + h^4/24 - h^6/720 + h^8/40320.
    int h = Fmul(f, PI) >> 1;
    int d = Fmul(h, h);
    int d2 = 2 * d;
    int e = Fmul(Fmul(d, d2), C_12);
    int g = Fmul(Fmul(d, e), C_30);
    int k = Fmul(Fmul(d, g), C_56);
    return (sign * (e + k + 0x40000 - g - d2)) >> 2;
}

int MathExt::Fsin(int angle) {
    return Fcos(low32(static_cast<int64_t>(angle) - HALF_PI));
}

int MathExt::Ftan(int angle) {
    return Fdiv(Fsin(angle), Fcos(angle));
}

int MathExt::Fsqrt(int v) {
    if (v < 0) return 0;
    if (v <= 47) return Fsqrt_smallest_precalced[v];
    int s = v <= 1754 ? 4 * v : (v <= 0x400000 ? v : v >> 2);
    int r;
    if (s >= 65201 && s <= 65799) {
        // Around 1.0 one Newton step from 1.0 is exact enough.
        r = (s + ONE) >> 1;
    } else {
        int hi = std::min((s >> 3) + 0x20000, 0x800000);
        int lo = 1755;
        int mid = (hi + 1755) >> 1;
        for (int step = 0; step < 13; ++step) {
            if (s >= Fmul(mid, mid)) {
                lo = mid;
            } else {
                hi = mid;
            }
            mid = (lo + hi) >> 1;
        }
        r = mid;
    }
    if (v <= 1754) return r >> 1;
    if (v > 0x400000) return r << 1;
    return r;
}

int MathExt::Facos(int x) {
    if (x <= -ONE) return PI;
    if (x <= -65531) return Facos_neg_percalc[x + 65535];
    if (x >= ONE) return 0;
    if (x >= 65531) return Facos_pos_percalc[65535 - x];
    int64_t square = product(x, x);
    // Near the ends the series converges badly: acos(x) = pi/2 -+ acos(sqrt(1 - x^2)).
    if (x > 46661) return HALF_PI - Facos(Fsqrt(low32(((int64_t{1} << 32) + 0x8000 - square) >> 16)));
    if (x < -46661) return Facos(Fsqrt(low32(((int64_t{1} << 32) + 0x8000 - square) >> 16))) + HALF_PI;
    int s = low32((square + 0x8000) >> 16);
    int x3 = Fmul(x, s);
    int x5 = Fmul(x3, s);
    int x7 = Fmul(x5, s);
    return HALF_PI - x - Fmul(S_3, x3) - Fmul(S_5, x5) - Fmul(S_7, x7);
}

int MathExt::Fasin(int x) {
    if (x <= -ONE) return -HALF_PI;
    if (x >= ONE) return HALF_PI;
    int64_t square = product(x, x);
    if (x > 46720) return Facos(Fsqrt(low32(((int64_t{1} << 32) - square) >> 16)));
    if (x < -46720) return -Facos(Fsqrt(low32(((int64_t{1} << 32) - square) >> 16)));
    int s = low32(square >> 16);
    int x3 = Fmul(x, s);
    int x5 = Fmul(x3, s);
    int x7 = Fmul(x5, s);
    return x + Fmul(S_3, x3) + Fmul(S_5, x5) + Fmul(S_7, x7);
}

int MathExt::Fatan2(int y, int x) {
    if (y == 0) return x >= 0 ? 0 : PI;
    if (x == 0) return y > 0 ? HALF_PI : -HALF_PI;
    // The cosine of the angle, |x| / length, with the length and the quotient in 64 bits: the
    // 32-bit squared length overflows for vectors longer than about 181.0.
    int64_t length = sqrtWide(squaredLengthWide(y, x));
    int64_t c = std::abs(static_cast<int64_t>(x));
    if (length > 0) c = c * ONE / length;
    int e = Facos(MathExt::saturate(c));
    if (x < 0 && y < 0) return e - PI;
    if (y < 0 && x > 0) return -e;
    if (x < 0 && y > 0) return PI - e;
    return e;
}

// ---- normalisation

void MathExt::normalise2(int* v) {
    int length = Fmag2(v[0], v[1]);
    int inverse = length < 1 ? 0 : Fdiv(ONE, length);
    v[0] = Fmul(v[0], inverse);
    v[1] = Fmul(v[1], inverse);
    if (v[0] == 0) {
        snap(v[1]);
    } else if (v[1] == 0) {
        snap(v[0]);
    }
}

void MathExt::normalise3(int* v) {
    int length = Fmag3(v);
    int inverse = length < 1 ? 0 : Fdiv(ONE, length);
    for (int i = 0; i < 3; ++i) v[i] = Fmul(v[i], inverse);
    if (v[0] == 0 && v[1] == 0) {
        snap(v[2]);
    } else if (v[0] == 0 && v[2] == 0) {
        snap(v[1]);
    } else if (v[1] == 0 && v[2] == 0) {
        snap(v[0]);
    }
}

void MathExt::getUnitVec2DFixed(const int* v, int* out) {
    int length = Fmag2(v[0], v[1]);
    getUnitVec2DFixed(v, out, length < 1 ? 0 : length);
}

void MathExt::getUnitVec3DFixed(const int* v, int* out) {
    int length = Fmag3(v);
    getUnitVec3DFixed(v, out, length < 1 ? 0 : length);
}

void MathExt::getUnitVec2DFixed(const int* v, int* out, int length) {
    int inverse = Fdiv(ONE, length);
    out[0] = Fmul(v[0], inverse);
    out[1] = Fmul(v[1], inverse);
}

void MathExt::getUnitVec3DFixed(const int* v, int* out, int length) {
    int inverse = Fdiv(ONE, length);
    for (int i = 0; i < 3; ++i) out[i] = Fmul(v[i], inverse);
}

// ---- interpolation and filtering

int MathExt::interp(int a, int b, int step) {
    int64_t r = a;
    if (a < b) {
        r = std::min<int64_t>(r + step, b);
    } else if (a > b) {
        r = std::max<int64_t>(r - step, b);
    }
    return low32(r);
}

int MathExt::interpFilter(int cur, int target, int dt, int rate) {
    if (cur == target) return cur;
    // (target - cur) x dt in 64 bits: in 32 bits it overflows beyond about 243.0 at a 33 ms
    // frame and the value then moves away from its target. The product with the rate is wider
    // still, hence 128 bits.
    int64_t diff = static_cast<int64_t>(target) - cur;
    __int128 step = (static_cast<__int128>(diff) * dt * rate) >> 16;
    if (step == 0) {
        step = diff > 0 ? 1 : -1;
    } else if ((diff > 0 && cur + step > target) || (diff < 0 && cur + step < target)) {
        step = diff;
    }
    __int128 result = cur + step;
    return result > INT_MAX ? INT_MAX : (result < INT_MIN ? INT_MIN : static_cast<int>(result));
}

int MathExt::interpFilter(float cur, float target, int dt, float rate) {
    float diff = target - cur;
    float step = static_cast<float>(dt) * diff * rate;
    if (step > -1.0f && step < 1.0f) {
        step = static_cast<float>(sign(truncToInt(diff)));
    } else if ((diff > 0 && cur + step > target) || (diff < 0 && cur + step < target)) {
        step = diff;
    }
    return truncToInt(cur + step);
}

int MathExt::filter(int a, int b, int f) {
    return Fmul(a, f) + Fmul(b, ONE - f);
}

int MathExt::smoothstepF(int edge0, int edge1, int x) {
    if (x < edge0) return 0;
    if (x >= edge1) return ONE;
    int t = divWide(static_cast<int64_t>(x) - edge0, static_cast<int64_t>(edge1) - edge0);
    int t2 = Fmul(t, t);
    return 3 * t2 - 2 * Fmul(t2, t);
}

int MathExt::linearstepF(int edge0, int edge1, int x) {
    if (x < edge0) return 0;
    if (x >= edge1) return ONE;
    return divWide(static_cast<int64_t>(x) - edge0, static_cast<int64_t>(edge1) - edge0);
}

int MathExt::parabolicstepF(int a, int b, int x) {
    int t = divWide(x, (static_cast<int64_t>(b) - a) >> 1) - ONE;
    return ONE - Fmul(t, t);
}

float MathExt::smoothstep(float edge0, float edge1, float x) {
    if (x < edge0) return 0.0f;
    if (x >= edge1) return 1.0f;
    float t = (x - edge0) / (edge1 - edge0);
    return 3.0f * t * t - 2.0f * t * t * t;
}

float MathExt::linearstep(float edge0, float edge1, float x) {
    if (x < edge0) return 0.0f;
    if (x >= edge1) return 1.0f;
    return (x - edge0) / (edge1 - edge0);
}

float MathExt::parabolicstep(float x) {
    float t = (x - 1.0f) * 0.5f;
    return 1.0f - t * t;
}

float MathExt::parabolicstep(float a, float b, float x) {
    float t = x / (b - a) - 1.0f;
    return 1.0f - t * t;
}

int MathExt::minMaxFactorF(int min, int max, int factor) {
    return min + Fmul(max - min, factor);
}

void MathExt::lerpi(const int* a, const int* b, int* out, int t, int n) {
    for (int i = 0; i < n; ++i) out[i] = Fmul(a[i], ONE - t) + Fmul(b[i], t);
}

void MathExt::lerpf(const float* a, const float* b, float* out, float t, int n) {
    for (int i = 0; i < n; ++i) out[i] = t * b[i] + (1.0f - t) * a[i];
}

// ---- colours

void MathExt::intToRGB(signed char* bytes, int rgb) {
    bytes[0] = static_cast<signed char>((rgb >> 16) & 0xFF);
    bytes[1] = static_cast<signed char>((rgb >> 8) & 0xFF);
    bytes[2] = static_cast<signed char>(rgb & 0xFF);
}

int MathExt::RGBtoInt(const signed char* bytes) {
    return ((bytes[0] & 0xFF) << 16) | ((bytes[1] & 0xFF) << 8) | (bytes[2] & 0xFF);
}

int MathExt::interpARGB(int c1, int c2, int t) {
    unsigned int packed = 0;
    for (int shift = 24; shift >= 0; shift -= 8) {
        int channel = Fmul(t, (c1 >> shift) & 0xFF) + Fmul(ONE - t, (c2 >> shift) & 0xFF);
        packed |= (static_cast<unsigned int>(channel) & 0xFF) << shift;
    }
    return static_cast<int>(packed);
}

// ---- directions

int MathExt::getVectorYawRad(int x, int, int z) {
    return Fatan2(x, z);
}
int MathExt::getVectorYawDeg(int x, int y, int z) {
    return radiansToDegreesF(getVectorYawRad(x, y, z));
}

int MathExt::getVectorPitchRad(int x, int y, int z) {
    // Fmul(x, x) + Fmul(z, z), kept in 64 bits so long ground vectors do not wrap.
    uint64_t ground = static_cast<uint64_t>(product(x, x) >> 16) + static_cast<uint64_t>(product(z, z) >> 16);
    return Fatan2(y, MathExt::saturate(sqrtWide(ground)));
}

int MathExt::getVectorPitchDeg(int x, int y, int z) {
    return radiansToDegreesF(getVectorPitchRad(x, y, z));
}

void MathExt::rotate2DVecF(const int* v, int* out, int angle) {
    rotate2DVecF(v[0], v[1], out, angle);
}

void MathExt::rotate2DVecF(int x, int y, int* out, int angle) {
    int c = Fcos(angle);
    int s = Fsin(angle);
    out[0] = Fmul(c, x) - Fmul(s, y);
    out[1] = Fmul(s, x) + Fmul(c, y);
}

int MathExt::angleBetweenVectors2D(const int* a, const int* b) {
    return Fatan2(b[1], b[0]) - Fatan2(a[1], a[0]);
}

int MathExt::angleBetweenVectors3D(const int* a, const int* b) {
    int n = Fsqrt(Fmul(Fmag3Sqr(a), Fmag3Sqr(b)));
    if (n == 0) n = ONE;
    int c = Fdiv(Fdot3(a, b), n);
    return c < 0 ? Facos(c) : PI - Facos(c);
}

// ---- lines

void MathExt::getLineNormal2DCW(const int* d, int* out) {
    int x = d[0];
    out[0] = -d[1];
    out[1] = x;
}

void MathExt::getLineNormal2DCCW(const int* d, int* out) {
    int x = d[0];
    out[0] = d[1];
    out[1] = -x;
}

int MathExt::pointLineDistance2D(const int* p, const int* line) {
    int vx = p[0] - line[0];
    int vy = p[1] - line[1];
    int angle = Fatan2(line[3] - line[1], line[2] - line[0]) - Fatan2(vy, vx);
    return Fmul(Fmag2(vx, vy), Fsin(angle));
}

// The line through (x1, z1) and (x2, z2) as z = z1 + m (x - x1); a vertical line takes slope 1.
float MathExt::solveLineEqForZ(float x1, float z1, float x2, float z2, float x) {
    float m = x1 == x2 ? 1.0f : (z2 - z1) / (x2 - x1);
    return z1 + m * (x - x1);
}

float MathExt::solveLineEqForX(float x1, float z1, float x2, float z2, float z) {
    float m = x1 == x2 ? 1.0f : (z2 - z1) / (x2 - x1);
    return x1 + (z - z1) / m;
}

int MathExt::classifyPointWRTLine(int x, int y, const int* normal, const int* point) {
    int d[2] = {low32(static_cast<int64_t>(x) - point[0]), low32(static_cast<int64_t>(y) - point[1])};
    return Fdot2(normal, d);
}

signed char MathExt::classifyPointsWRTLine(const midp::array<midp::array<int>>& points, const int* normal,
                                           const int* point) {
    int positive = 0;
    int negative = 0;
    for (int i = 0; i < points.length; ++i) {
        const midp::array<int>& p = points[i];
        int side = classifyPointWRTLine(p[0], p[1], normal, point);
        if (side > 0) ++positive;
        if (side < 0) ++negative;
        if (positive > 0 && negative > 0) return CLASSIFY_INTERSECTION;
    }
    return positive > 0 ? CLASSIFY_POSITIVE_SIDE : CLASSIFY_NEGATIVE_SIDE;
}

// ---- hashing

int MathExt::fnv1(const void* data, int length, bool alternate) {
    constexpr uint32_t PRIME = 16777619u;
    uint32_t hash = 0x811C9DC5u;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (int i = 0; i < length; ++i) {
        if (alternate) {
            hash ^= bytes[i];
            hash *= PRIME;
        } else {
            hash *= PRIME;
            hash ^= bytes[i];
        }
    }
    return static_cast<int>(hash);
}
