// The car and object tables: loading each from the sample folder against reading its file's bytes
// alone (the ratio is the decoding's cost), and the heap the loaded table keeps (counter kept_bytes,
// counted through the global allocator).
#include <benchmark/benchmark.h>

#include <atomic>

#include "bench/engine/CountingAllocator.h"
#include "engine/loop/AppEngine.h"
#include "runtime/io/FileSystemTest.h"

using benchalloc::liveBytes;

namespace {

constexpr short RES_CARS = 36;
constexpr short RES_OBJECTS = 58;

struct SampleEngine {
    SampleEngine() { midp::test::setBaseFolder(VOSKET_RESPACK_DIR "/folder"); }
    ~SampleEngine() {
        delete engine;
        midp::test::setBaseFolder(nullptr);
    }
    AppEngine* engine = new AppEngine(nullptr);
};

// The heap a fresh engine keeps after load (prepare having run first), in bytes.
template <class Prepare, class Load>
double keptBytes(Prepare prepare, Load load) {
    SampleEngine fresh;
    prepare(*fresh.engine);
    long long before = liveBytes.load();
    load(*fresh.engine);
    return static_cast<double>(liveBytes.load() - before);
}

void BM_ReadTableBytes(benchmark::State& state) {
    SampleEngine sample;
    const short resource = static_cast<short>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(sample.engine->loadBlock(resource).length);
    state.SetBytesProcessed(state.iterations() * sample.engine->loadBlock(resource).length);
}
BENCHMARK(BM_ReadTableBytes)->Arg(RES_CARS)->Arg(RES_OBJECTS);

void BM_LoadCarTable(benchmark::State& state) {
    SampleEngine sample;
    for (auto _ : state) {
        if (!sample.engine->loadCarData()) state.SkipWithError("the sample car table is refused");
    }
    state.counters["kept_bytes"] = keptBytes([](AppEngine&) {}, [](AppEngine& e) { e.loadCarData(); });
    state.counters["cars"] = sample.engine->getNumCars();
}
BENCHMARK(BM_LoadCarTable);

void BM_LoadObjectTable(benchmark::State& state) {
    SampleEngine sample;
    sample.engine->loadCarData();
    for (auto _ : state) {
        if (!sample.engine->loadObjectData()) state.SkipWithError("the sample object table is refused");
    }
    state.counters["kept_bytes"] =
        keptBytes([](AppEngine& e) { e.loadCarData(); }, [](AppEngine& e) { e.loadObjectData(); });
    state.counters["types"] = sample.engine->getNumObjectTypes();
}
BENCHMARK(BM_LoadObjectTable);

}  // namespace
