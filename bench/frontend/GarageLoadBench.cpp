// The garage's car loads on the sample folder: a background load of a car and its reflection
// (wall time from its start to its end; the same build on the calling thread for its CPU time), and
// the main thread's frames during a car switch (garage update; the frame that takes the result
// included) against frames of a parked car: counters switch_max_us, parked_max_us, their ratio
// max_ratio, and the means switch_mean_us and parked_mean_us.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "bench/frontend/BenchMenu.h"
#include "bench/support/ThreadCpu.h"
#include "frontend/SceneMenuGarage.h"
#include "frontend/ThreadedMenuCarLoad.h"

namespace {

using benchsupport::threadCpuMicros;
using Clock = std::chrono::steady_clock;

double micros(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

void BM_GarageBackgroundCarLoad(benchmark::State& state) {
    benchmenu::MenuEngine sample;
    if (!sample.ok) {
        state.SkipWithError("the sample folder's tables did not load");
        return;
    }
    int car = 0;
    const int cars = sample.engine->getNumCars();
    for (auto _ : state) {
        auto* loader = new ThreadedMenuCarLoad(car, nullptr);
        loader->_incRef();
        loader->start();
        // A tight wait: the runtime's 1 ms polls would dominate the figure.
        while (loader->getStatus() != ThreadedMenuCarLoad::STATUS_DONE) std::this_thread::yield();
        state.PauseTiming();
        loader->join();
        if (loader->_decRef()) delete loader;
        car = (car + 1) % cars;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GarageBackgroundCarLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same build on the calling thread: its CPU time.
void BM_GarageDirectCarLoadCpu(benchmark::State& state) {
    benchmenu::MenuEngine sample;
    if (!sample.ok) {
        state.SkipWithError("the sample folder's tables did not load");
        return;
    }
    int car = 0;
    const int cars = sample.engine->getNumCars();
    double cpu = 0;
    for (auto _ : state) {
        auto* loader = new ThreadedMenuCarLoad(car, nullptr);
        loader->_incRef();
        const double start = threadCpuMicros();
        loader->loadCar();
        cpu += threadCpuMicros() - start;
        state.PauseTiming();
        if (loader->_decRef()) delete loader;
        car = (car + 1) % cars;
        state.ResumeTiming();
    }
    state.counters["cpu_us"] = cpu / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GarageDirectCarLoadCpu)->Unit(benchmark::kMillisecond)->UseRealTime();

// One switch per iteration: the longest garage frame from the swipe until the new car is parked,
// against the longest of as many frames of a parked car.
void BM_GarageSwitchFrames(benchmark::State& state) {
    benchmenu::MenuEngine sample;
    if (!sample.ok) {
        state.SkipWithError("the sample folder's tables did not load");
        return;
    }
    constexpr int FRAME_MS = 33;
    SceneMenuGarage garage;
    garage.load();
    garage.setEnvironment(SceneMenuGarage::ENVIRONMENT_GARAGE);
    garage.loadCar(0);
    const int cars = sample.engine->getNumCars();
    int car = 0;
    double switchMax = 0;
    double parkedMax = 0;
    double switchSum = 0;
    double parkedSum = 0;
    double frameCount = 0;
    for (auto _ : state) {
        car = (car + 1) % cars;
        garage.switchCar(car, -1);
        int frames = 0;
        do {
            const auto start = Clock::now();
            garage.update(FRAME_MS);
            const double us = micros(Clock::now() - start);
            switchMax = std::max(switchMax, us);
            switchSum += us;
            ++frames;
        } while (garage.getTransState() != SceneMenuGarage::TRANS_PARKED || garage.getLoadedCar() != car);
        for (int i = 0; i < frames; ++i) {
            const auto start = Clock::now();
            garage.update(FRAME_MS);
            const double us = micros(Clock::now() - start);
            parkedMax = std::max(parkedMax, us);
            parkedSum += us;
        }
        frameCount += frames;
    }
    state.counters["switch_max_us"] = switchMax;
    state.counters["parked_max_us"] = parkedMax;
    state.counters["max_ratio"] = parkedMax > 0 ? switchMax / parkedMax : 0;
    state.counters["switch_mean_us"] = frameCount > 0 ? switchSum / frameCount : 0;
    state.counters["parked_mean_us"] = frameCount > 0 ? parkedSum / frameCount : 0;
}
BENCHMARK(BM_GarageSwitchFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace
