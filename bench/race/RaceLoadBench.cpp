// Loading a race: the thirteen loading steps on the largest sample track, run on the calling
// thread, each step's wall and CPU time (counters step<N>_wall_us and step<N>_cpu_us, means per
// load), the load in all (the benchmark's own times) and the heap a loaded race holds
// (held_bytes: what the scene and the caches keep from its construction to the end of its load).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/engine/CountingAllocator.h"
#include "bench/race/BenchRace.h"
#include "bench/support/ThreadCpu.h"
#include "engine/loop/AppEngine.h"
#include "framework/ResourceManager.h"
#include "race/SceneGame.h"

using benchalloc::liveBytes;

namespace {

constexpr int kSteps = SceneGame::LOADING_STEP_LAST + 1;

using benchsupport::threadCpuMicros;

// The sample engine with the largest track current.
struct RaceEngine {
    RaceEngine() {
        if (!ok) return;
        std::uintmax_t largest = 0;
        for (int track = 0; track < engine->getNumTracks(); ++track) {
            engine->loadTrack(track);
            const char* name = ResourceManager::getFileName(engine->getTrackDataResID());
            if (!name) continue;
            std::error_code error;
            const std::uintmax_t size = std::filesystem::file_size(
                std::string(VOSKET_RESPACK_DIR "/folder/app/native/res/") + name, error);
            if (!error && size > largest) {
                largest = size;
                bestTrack = track;
            }
        }
        engine->loadTrack(bestTrack);
    }
    benchrace::SampleEngine sample;
    AppEngine* engine = sample.engine;
    const bool ok = sample.ok;
    int bestTrack = 0;
};

void BM_RaceLoad(benchmark::State& state) {
    RaceEngine sample;
    if (!sample.ok) {
        state.SkipWithError("the sample folder's tables did not load");
        return;
    }
    double wall[kSteps] = {};
    double cpu[kSteps] = {};
    double held = 0;
    for (auto _ : state) {
        const long long before = liveBytes.load();
        auto* scene = new SceneGame(sample.engine, sample.engine->getAnimationManager3D());
        scene->preLoadSetup();
        scene->updateLoadingState(SceneGame::LOADING_THREAD_DT);  // step -1: to 0
        while (scene->getLoadingControl() != SceneGame::LOADING_FINISHED) {
            const int step = scene->getLoadingStep();
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = threadCpuMicros();
            scene->updateLoadingState(SceneGame::LOADING_THREAD_DT);
            cpu[step] += threadCpuMicros() - cpuStart;
            wall[step] +=
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        }
        held += static_cast<double>(liveBytes.load() - before);
        delete scene;
    }
    const double loads = static_cast<double>(state.iterations());
    for (int step = 0; step < kSteps; ++step) {
        char name[32];
        std::snprintf(name, sizeof name, "step%02d_wall_us", step);
        state.counters[name] = wall[step] / loads;
        std::snprintf(name, sizeof name, "step%02d_cpu_us", step);
        state.counters[name] = cpu[step] / loads;
    }
    state.counters["held_bytes"] = held / loads;
    state.counters["track"] = sample.bestTrack;
}
// The first load of a fresh engine (nothing cached yet), then loads with the resource cache warm.
BENCHMARK(BM_RaceLoad)
    ->Name("BM_RaceLoadCold")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_RaceLoad)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
