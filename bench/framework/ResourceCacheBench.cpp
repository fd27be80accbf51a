// The resource cache: a hit (the search of 100 ids and the array copy) against a miss that loads
// the file; a node from the cache (its duplicate) against loading the node's file.
#include <benchmark/benchmark.h>

#include "framework/ResourceManager.h"
#include "m3g/Node.h"
#include "tests/framework/ResourceFolder.h"
#include "tests/support/GameStubs.h"

namespace {

constexpr int MODEL = 432;  // wheels.m3g, here the generated textured quad scene

// 100 entries, the model's in the last slot, so that a hit on it searches every id.
struct FullCache {
    resourcetest::ResourceFolder folder;
    ResourceManager resources;
    int lastSlot = 0;

    FullCache() {
        gamestubs::setCacheFlags([](int) { return 3; });
        folder.copy(MODEL, VOSKET_RESPACK_DIR "/m3g/textured_quad.m3g");
        for (int id = 0; lastSlot < ResourceManager::CACHE_SLOTS - 1; ++id) {
            if (!ResourceManager::getFileName(id) || id == MODEL) continue;
            resources.cachedLoadM3GObject3D(id, ResourceManager::CACHE_KIND_FILE);  // no file: cached empty
            ++lastSlot;
        }
        resources.cachedPreLoadM3GNode(MODEL);
    }
    ~FullCache() { gamestubs::setCacheFlags(nullptr); }
};

void BM_CacheHit(benchmark::State& state) {
    FullCache cache;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            cache.resources.cachedLoadM3GObject3D(MODEL, ResourceManager::CACHE_KIND_NODE));
    }
}
BENCHMARK(BM_CacheHit);

void BM_CacheMiss(benchmark::State& state) {
    FullCache cache;
    for (auto _ : state) {
        cache.resources.cacheUnload(cache.lastSlot);
        benchmark::DoNotOptimize(
            cache.resources.cachedLoadM3GObject3D(MODEL, ResourceManager::CACHE_KIND_NODE));
    }
}
BENCHMARK(BM_CacheMiss);

void BM_CachedLoadM3GNode(benchmark::State& state) {
    FullCache cache;
    for (auto _ : state) midp::DECREF(cache.resources.cachedLoadM3GNode(MODEL));
}
BENCHMARK(BM_CachedLoadM3GNode);

void BM_LoadM3GNodeFromFile(benchmark::State& state) {
    FullCache cache;
    for (auto _ : state) midp::DECREF(cache.resources.loadM3GNode(MODEL));
}
BENCHMARK(BM_LoadM3GNodeFromFile);

}  // namespace
