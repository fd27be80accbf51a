/*
 * Times MathExt's 16.16 fixed-point square root, cosine, arc cosine and two-argument arc tangent,
 * each beside a double-precision run, and its hash over 64 bytes. A fixed-point benchmark first
 * makes its error sweep outside the timed loop, then cycles through a prepared input table. The
 * double-precision runs take the same tables and convert each input inside the loop, so their
 * times include that conversion.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>
#include <vector>

#include "framework/MathExt.h"

// Each benchmark walks a table of inputs spread over the function's range, and reports beside
// its time the largest error against double precision over a dense sweep of that range (in real
// units, 1.0 = 65536 fixed-point units). The std:: runs are the double-precision peers.
namespace {

constexpr double ONE = 65536.0;
// Must stay a power of two, because the loops wrap their index with & (TABLE - 1): 4095 + 1 = 4096
// becomes 0.
constexpr int TABLE = 4096;

double fx(int v) {
    return v / ONE;
}

// Inputs evenly spread over [lo, hi].
std::vector<int> spread(long long lo, long long hi) {
    std::vector<int> v(TABLE);
    // Both ends are included: i = 0 gives lo and i = 4095 gives hi. The product needs long long,
    // since INT_MAX * 4095 does not fit an int.
    for (int i = 0; i < TABLE; ++i)
        v[static_cast<size_t>(i)] = static_cast<int>(lo + (hi - lo) * i / (TABLE - 1));
    return v;
}

struct Vec2 {
    int y;
    int x;
};

// Points around the circle at radii from 1.0 to 30000.0.
std::vector<Vec2> circle(int count) {
    std::vector<Vec2> v;
    // The largest radius still fits an int: 30000 * 65536 = 1,966,080,000.
    const double radii[] = {1.0, 10.0, 100.0, 1000.0, 30000.0};
    for (int i = 0; i < count; ++i) {
        double angle = 2 * std::numbers::pi * i / count;
        double r = radii[i % 5];
        v.push_back(
            {static_cast<int>(r * std::sin(angle) * ONE), static_cast<int>(r * std::cos(angle) * ONE)});
    }
    return v;
}

template <class F>
void walk(benchmark::State& state, const std::vector<int>& inputs, F f) {
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f(inputs[i]));
        i = (i + 1) & (TABLE - 1);
    }
}

void BM_Fsqrt(benchmark::State& state) {
    double absError = 0;
    double relError = 0;
    // Tries every value below 200000, then steps by v / 100000, such as 10 at 1,000,000. The long
    // long counter can pass INT_MAX and end the loop.
    for (long long v = 0; v <= INT_MAX; v += v < 200000 ? 1 : v / 100000) {
        double exact = std::sqrt(fx(static_cast<int>(v)));
        double error = std::fabs(fx(MathExt::Fsqrt(static_cast<int>(v))) - exact);
        absError = std::max(absError, error);
        // Starts at 1.0, which also keeps out v = 0, where the exact root is a zero divisor.
        if (v >= 65536) relError = std::max(relError, error / exact);
    }
    walk(state, spread(0, INT_MAX), MathExt::Fsqrt);
    state.counters["max_abs_err"] = absError;
    state.counters["max_rel_err_from_1"] = relError;
}
BENCHMARK(BM_Fsqrt);

void BM_StdSqrt(benchmark::State& state) {
    walk(state, spread(0, INT_MAX), [](int v) { return std::sqrt(fx(v)); });
}
BENCHMARK(BM_StdSqrt);

void BM_Fcos(benchmark::State& state) {
    double turnError = 0;
    double wideError = 0;
    for (int a = -100 * 65536; a <= 100 * 65536; a += 3) {
        double error = std::fabs(fx(MathExt::Fcos(a)) - std::cos(fx(a)));
        wideError = std::max(wideError, error);
        // 411774 is one turn, 2 * pi * 65536, rounded down.
        if (std::abs(a) <= 411774) turnError = std::max(turnError, error);
    }
    walk(state, spread(-411774, 411774), MathExt::Fcos);
    state.counters["max_err_one_turn"] = turnError;
    state.counters["max_err_100rad"] = wideError;
}
BENCHMARK(BM_Fcos);

void BM_StdCos(benchmark::State& state) {
    walk(state, spread(-411774, 411774), [](int a) { return std::cos(fx(a)); });
}
BENCHMARK(BM_StdCos);

void BM_Facos(benchmark::State& state) {
    double error = 0;
    for (int x = -65536; x <= 65536; ++x)
        error = std::max(error, std::fabs(fx(MathExt::Facos(x)) - std::acos(fx(x))));
    walk(state, spread(-65536, 65536), MathExt::Facos);
    state.counters["max_err"] = error;
}
BENCHMARK(BM_Facos);

void BM_StdAcos(benchmark::State& state) {
    walk(state, spread(-65536, 65536), [](int x) { return std::acos(fx(x)); });
}
BENCHMARK(BM_StdAcos);

void BM_Fatan2(benchmark::State& state) {
    double error = 0;
    for (const Vec2& p : circle(100000)) {
        double e = std::fabs(fx(MathExt::Fatan2(p.y, p.x)) - std::atan2(p.y, p.x));
        // Angles either side of pi are close although their signs differ: 3.14 against -3.14 gives
        // e = 6.28, and 2 * pi - e leaves about 0.003.
        error = std::max(error, std::min(e, 2 * std::numbers::pi - e));
    }
    std::vector<Vec2> inputs = circle(TABLE);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(MathExt::Fatan2(inputs[i].y, inputs[i].x));
        i = (i + 1) & (TABLE - 1);
    }
    state.counters["max_err_radius_1_to_30000"] = error;
}
BENCHMARK(BM_Fatan2);

void BM_StdAtan2(benchmark::State& state) {
    std::vector<Vec2> inputs = circle(TABLE);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::atan2(fx(inputs[i].y), fx(inputs[i].x)));
        i = (i + 1) & (TABLE - 1);
    }
}
BENCHMARK(BM_StdAtan2);

void BM_Fnv1a64Bytes(benchmark::State& state) {
    unsigned char bytes[64];
    for (int i = 0; i < 64; ++i) bytes[i] = static_cast<unsigned char>(i * 7);
    for (auto _ : state) benchmark::DoNotOptimize(MathExt::fnv1(bytes, 64, true));
}
BENCHMARK(BM_Fnv1a64Bytes);

}  // namespace
