/*
 * Measures basic object costs of the runtime in separate loops: a reference count raised and
 * dropped, an array copy made and destroyed, a table lookup, and a string built from pieces. Setup
 * stays outside the timed loops, and a result of each operation goes through DoNotOptimize so the
 * compiler cannot discard the work.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "runtime/lang/String.h"
#include "runtime/util/HashtableSE.h"
#include "runtime/util/array.h"

namespace {

struct Node : public midp::Object {
    midp::Class* getClass() override { return nullptr; }
};

void BM_IncrefDecrefPair(benchmark::State& state) {
    Node node;
    // This extra reference is held throughout, so the DECREF in the loop never drops the last one
    // on an object that lives on the stack.
    node._incRef();
    for (auto _ : state) {
        midp::INCREF(&node);
        benchmark::DoNotOptimize(midp::DECREF(&node));
    }
}
BENCHMARK(BM_IncrefDecrefPair);

void BM_ArrayCopyAndDestroy(benchmark::State& state) {
    midp::array<int> source(64);
    for (auto _ : state) {
        midp::array<int> copy(source);
        benchmark::DoNotOptimize(copy.data);
    }
}
BENCHMARK(BM_ArrayCopyAndDestroy);

void BM_HashtableGet1000(benchmark::State& state) {
    midp::HashtableSE<Node, Node> table;
    std::vector<Node*> keys;
    for (int i = 0; i < 1000; ++i) {
        keys.push_back(new Node());
        table.put(keys.back(), new Node());
    }
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(table.get(keys[i]));
        // Steps through the keys in insertion order and wraps from 999 to 0.
        i = i + 1 == keys.size() ? 0 : i + 1;
    }
}
BENCHMARK(BM_HashtableGet1000);

void BM_StringConcat(benchmark::State& state) {
    midp::String base("res/track_");
    for (auto _ : state) {
        midp::String name = base + 12 + midp::String(".m3g");
        benchmark::DoNotOptimize(name.chars.data);
    }
}
BENCHMARK(BM_StringConcat);

}  // namespace
