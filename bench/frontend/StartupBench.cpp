// The program's start to the main menu, headless with --fixed-step (the logo's 3 s and the intro's
// animation pass as frames), on the sample folder with a saved career: the game runs in a process
// of its own (ProgramProbe.h) until it reports the main menu ("menu 15"), then the navigator's exit
// ends it. The benchmark's time is the wall time from the process's start to the main menu;
// counters (means per run, ms):
//   menu_wall, menu_cpu        the process's wall and CPU time (all threads) to the main menu
//   process_wall, process_cpu  the whole process, its shutdown included (the parent's rusage)
//   engine_wall, engine_cpu    the process's start to the end of the engine's start: the runtime,
//                              the engine's construction and start (tables, texts, settings, career)
//   start_cpu                  AppEngine::start alone, on its thread
//   logo_wall, logo_cpu        the process's start to the logo's state ("menu 1": the menu's
//                              loading runs under the logo from here)
//   intro_wall, intro_cpu      the process's start to the intro's state ("menu 4")
//   logo_frames, intro_frames, menu_frames   the frames ended by the logo, the intro, the main menu
//   stepN_cpu, stepN_wall      the menu's loading step N (0-9) on the loading thread
// Run: scripts/build release --target bench_frontend -j 2, then
//   EGL_PLATFORM=surfaceless build/release/bench/frontend/bench_frontend --benchmark_filter=Startup
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/frontend/ProgramProbe.h"

namespace {

constexpr int MENU_LOADING_STEPS = 10;
constexpr int FRAME_BOUND = 3000;  // only stops a run that never reaches the main menu
constexpr const char* LOGO = "menu 1";
constexpr const char* INTRO = "menu 4";
constexpr const char* MAIN_MENU = "menu 15";

void BM_StartupToMainMenu(benchmark::State& state) {
    probe::WorkFolder seed;
    if (seed.path.empty() || !probe::seedCareer(seed.path + "/data")) {
        state.SkipWithError("the career could not be seeded");
        return;
    }
    double menuWall = 0, menuCpu = 0, processWall = 0, processCpu = 0, engineWall = 0, engineCpu = 0,
           startCpu = 0, logoWall = 0, logoCpu = 0, introWall = 0, introCpu = 0, logoFrames = 0,
           introFrames = 0, menuFrames = 0;
    double stepCpu[MENU_LOADING_STEPS] = {}, stepWall[MENU_LOADING_STEPS] = {};
    for (auto _ : state) {
        probe::WorkFolder work;
        std::filesystem::copy_file(seed.path + "/data/gamedata", work.path + "/data/gamedata");
        const probe::Run run = probe::runGame(
            work.path, std::string("after ") + MAIN_MENU + "\n0 navigator exit\n", FRAME_BOUND);
        const probe::StateSample* menu = run.find(MAIN_MENU);
        const probe::StateSample* logo = run.find(LOGO);
        const probe::StateSample* intro = run.find(INTRO);
        if (run.exitCode != 0 || menu == nullptr || logo == nullptr || intro == nullptr ||
            run.engineStartEndWallMs < 0) {
            std::fprintf(stderr, "%s\n", run.out.c_str());
            state.SkipWithError("the program did not reach the main menu");
            return;
        }
        state.SetIterationTime(menu->wallMs / 1e3);
        menuWall += menu->wallMs;
        menuCpu += menu->cpuMs;
        logoWall += logo->wallMs;
        logoCpu += logo->cpuMs;
        introWall += intro->wallMs;
        introCpu += intro->cpuMs;
        logoFrames += logo->frames;
        introFrames += intro->frames;
        menuFrames += menu->frames;
        processWall += run.wallMs;
        processCpu += run.cpuMs;
        engineWall += run.engineStartEndWallMs;
        engineCpu += run.engineStartEndCpuMs;
        if (auto t = run.timers.find("AppEngine::start"); t != run.timers.end()) startCpu += t->second.cpuMs;
        for (int step = 0; step < MENU_LOADING_STEPS; ++step) {
            auto t = run.timers.find("menu step " + std::to_string(step));
            if (t == run.timers.end()) continue;
            stepCpu[step] += t->second.cpuMs;
            stepWall[step] += t->second.wallMs;
        }
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["menu_wall"] = menuWall / runs;
    state.counters["menu_cpu"] = menuCpu / runs;
    state.counters["process_wall"] = processWall / runs;
    state.counters["process_cpu"] = processCpu / runs;
    state.counters["engine_wall"] = engineWall / runs;
    state.counters["engine_cpu"] = engineCpu / runs;
    state.counters["start_cpu"] = startCpu / runs;
    state.counters["logo_wall"] = logoWall / runs;
    state.counters["logo_cpu"] = logoCpu / runs;
    state.counters["intro_wall"] = introWall / runs;
    state.counters["intro_cpu"] = introCpu / runs;
    state.counters["logo_frames"] = logoFrames / runs;
    state.counters["intro_frames"] = introFrames / runs;
    state.counters["menu_frames"] = menuFrames / runs;
    for (int step = 0; step < MENU_LOADING_STEPS; ++step) {
        state.counters["step" + std::to_string(step) + "_cpu"] = stepCpu[step] / runs;
        state.counters["step" + std::to_string(step) + "_wall"] = stepWall[step] / runs;
    }
}
BENCHMARK(BM_StartupToMainMenu)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
