// Loading the front end: the ten loading steps of a new menu scene on the sample folder, run on
// the calling thread, each step's wall and CPU time (counters step<N>_wall_us and step<N>_cpu_us,
// means per load) and the load in all (the benchmark's own times). The first load of a fresh
// engine is the game's start; the later ones are the loads after a race (the scene before ended,
// what it cached and loaded let go).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "bench/frontend/BenchMenu.h"
#include "bench/support/ThreadCpu.h"
#include "frontend/SceneMenu.h"

namespace {

constexpr int kSteps = SceneMenu::LOADING_STEP_LAST + 1;

using benchsupport::threadCpuMicros;

void BM_MenuLoad(benchmark::State& state) {
    benchmenu::MenuEngine sample;
    if (!sample.ok) {
        state.SkipWithError("the sample folder's tables did not load");
        return;
    }
    double wall[kSteps] = {};
    double cpu[kSteps] = {};
    for (auto _ : state) {
        auto* scene = new SceneMenu(sample.engine);
        scene->_incRef();
        while (scene->getLoadingControl() != SceneMenu::LOADING_DONE) {
            const int step = scene->getLoadingStep();
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = threadCpuMicros();
            scene->updateLoadingState(100);
            cpu[step] += threadCpuMicros() - cpuStart;
            wall[step] +=
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        }
        state.PauseTiming();
        scene->end();
        if (scene->_decRef()) delete scene;
        state.ResumeTiming();
    }
    const double loads = static_cast<double>(state.iterations());
    for (int step = 0; step < kSteps; ++step) {
        char name[32];
        std::snprintf(name, sizeof name, "step%d_wall_us", step);
        state.counters[name] = wall[step] / loads;
        std::snprintf(name, sizeof name, "step%d_cpu_us", step);
        state.counters[name] = cpu[step] / loads;
    }
}
BENCHMARK(BM_MenuLoad)
    ->Name("BM_MenuLoadCold")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_MenuLoad)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
