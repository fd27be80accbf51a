#include <benchmark/benchmark.h>

#include "runtime/util/JRandom.h"

namespace {

void BM_JRandomNextInt(benchmark::State& state) {
    midp::JRandom random(42);
    for (auto _ : state) benchmark::DoNotOptimize(random.nextInt());
}
BENCHMARK(BM_JRandomNextInt);

// A bound that is not a power of two: the remainder path with its (rare) redraws.
void BM_JRandomNextIntBounded(benchmark::State& state) {
    midp::JRandom random(42);
    for (auto _ : state) benchmark::DoNotOptimize(random.nextInt(100));
}
BENCHMARK(BM_JRandomNextIntBounded);

}  // namespace
