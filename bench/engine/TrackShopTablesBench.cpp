// The track, spline and tuner-shop tables: loading them from the sample folder against reading
// their files' bytes alone, and the heap the loaded tables keep.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include "engine/loop/AppEngine.h"
#include "runtime/io/FileSystemTest.h"

namespace {

constexpr short RES_SPLINES = 67;
constexpr short RES_TUNERSHOP = 413;
constexpr short RES_TRACKS = 644;

struct SampleEngine {
    SampleEngine() {
        midp::test::setBaseFolder(VOSKET_RESPACK_DIR "/folder");
        engine = AppEngine::createAppEngine(nullptr);
        engine->_incRef();
    }
    ~SampleEngine() {
        if (engine->_decRef()) delete engine;
        midp::test::setBaseFolder(nullptr);
    }
    AppEngine* engine;
};

bool loadTables(AppEngine& engine) {
    return engine.loadTrackData() && engine.loadSplineData() && engine.loadTunershopData();
}

size_t heapInUse() {
    return mallinfo2().uordblks;
}

// The baseline: the three files read whole, nothing decoded.
void BM_ReadTrackShopTableBytes(benchmark::State& state) {
    SampleEngine sample;
    long bytes = 0;
    for (auto _ : state) {
        bytes = sample.engine->loadBlock(RES_TRACKS).length + sample.engine->loadBlock(RES_SPLINES).length +
                sample.engine->loadBlock(RES_TUNERSHOP).length;
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ReadTrackShopTableBytes);

// The three loaders as the start-up calls them; kept_bytes is the heap the tables hold once loaded
// (measured on a fresh engine, the files' bytes already released).
void BM_LoadTrackShopTables(benchmark::State& state) {
    SampleEngine sample;
    for (auto _ : state) {
        if (!loadTables(*sample.engine)) state.SkipWithError("the sample tables do not load");
    }
    SampleEngine fresh;
    const size_t before = heapInUse();
    loadTables(*fresh.engine);
    state.counters["kept_bytes"] = static_cast<double>(heapInUse() - before);
}
BENCHMARK(BM_LoadTrackShopTables);

}  // namespace
