// The memory of a race on the program path: the game runs in a process of its own (ProgramProbe.h)
// on the sample folder with a saved career and goes twenty times from the main menu into a quick race,
// races for a while, quits it from the pause menu and comes back to the main menu, through the
// player's touches. Counters (kB for the resident sizes, bytes for the rest):
//   menu_peak_kb, menu_rss_kb          the peak resident size from the start to the first main menu,
//                                      and the resident size there
//   loading_peak_kb                    the peak while the first race loads (its states 0 to 1)
//   racing_peak_kb                     the peak while it races (from state 6 to the state after)
//   menu_tex, loaded_tex, racing_tex   the uploaded 3D textures at those points
//   menu_cache, loaded_cache, racing_cache   the resource cache's file bytes there
//   rss_trip1_kb, rss_trip10_kb        the resident size at the main menu after the first and the
//                                      tenth trip; growth_kb their difference
//   rss_trip2_kb, rss_trip20_kb        the same after the second and the twentieth
//   heap_tripN_kb (N = 1, 2, 10, 20)   the live heap at the main menu after trip N
//   heap_growth_kb                     the live heap's growth from trip 2 to trip 20
//   tex_trip1, tex_trip10, cache_trip1, cache_trip10   the same for the textures and the cache
// Run: EGL_PLATFORM=surfaceless build/release/bench/frontend/bench_frontend --benchmark_filter=RaceMemory
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/frontend/ProgramProbe.h"

namespace {

constexpr int TRIPS = 20;
constexpr int FRAME_BOUND = 60000;  // only stops a run that loses its way
constexpr int RACING_FRAMES = 300;  // 10 s of racing before the pause

// A tap as script lines: down at `frame`, up the frame after.
std::string tap(int frame, int x, int y) {
    const std::string at = " 0 " + std::to_string(x) + " " + std::to_string(y) + "\n";
    return std::to_string(frame) + " down" + at + std::to_string(frame + 1) + " up" + at;
}

// Where the sample folder's screens put what a trip touches, on the 1024 x 600 screen.
constexpr int QUICK_RACE_ICON[2] = {210, 525};  // the main menu's quick-race icon, at rest
constexpr int ACCEPT_KEY[2] = {922, 563};       // the quick-race chooser's accept key
constexpr int PAUSE_QUIT_ICON[2] = {437, 290};  // the pause menu's quit icon, at rest
constexpr int CONFIRM_KEY[2] = {757, 419};      // the quit confirmation's confirm

// One trip: from the main menu into a quick race on the chooser's first track, racing, paused by
// the navigator's minimise and restore, quit and confirmed; the race goes back to the main menu.
std::string trip() {
    const int r = RACING_FRAMES;
    return "after menu 15\n" + tap(40, QUICK_RACE_ICON[0], QUICK_RACE_ICON[1]) + "after menu 49\n" +
           tap(40, ACCEPT_KEY[0], ACCEPT_KEY[1]) + "after race 6\n" + std::to_string(r) +
           " navigator windowState thumbnail\n" + std::to_string(r + 10) +
           " navigator windowState fullscreen\n" + tap(r + 70, PAUSE_QUIT_ICON[0], PAUSE_QUIT_ICON[1]) +
           tap(r + 120, CONFIRM_KEY[0], CONFIRM_KEY[1]);
}

// The index of the n-th (from 1) sample named `name`, or -1.
int nth(const probe::Run& run, const std::string& name, int n) {
    for (size_t i = 0; i < run.states.size(); ++i) {
        if (run.states[i].name == name && --n == 0) return static_cast<int>(i);
    }
    return -1;
}

void BM_RaceMemory(benchmark::State& state) {
    probe::WorkFolder work;
    if (work.path.empty() || !probe::seedCareer(work.path + "/data")) {
        state.SkipWithError("the career could not be seeded");
        return;
    }
    std::string script;
    for (int i = 0; i < TRIPS; ++i) script += trip();
    script += "after menu 15\n30 navigator exit\n";
    probe::Run run;
    for (auto _ : state) run = probe::runGame(work.path, script, FRAME_BOUND);
    const int menu = nth(run, "menu 15", 1);
    const int loading = nth(run, "race 0", 1);
    const int loaded = nth(run, "race 1", 1);
    const int racing = nth(run, "race 6", 1);
    const int trip1 = nth(run, "menu 15", 2);
    const int trip2 = nth(run, "menu 15", 3);
    const int trip10 = nth(run, "menu 15", 11);
    const int trip20 = nth(run, "menu 15", TRIPS + 1);
    if (run.exitCode != 0 || menu < 0 || loading < 0 || loaded < loading || racing < 0 ||
        racing + 1 >= static_cast<int>(run.states.size()) || trip1 < 0 || trip2 < 0 || trip10 < 0 ||
        trip20 < 0) {
        std::fprintf(stderr, "%s\n", run.out.c_str());
        state.SkipWithError("the program did not make its twenty trips");
        return;
    }
    const std::vector<probe::StateSample>& s = run.states;
    long menuPeak = 0, loadingPeak = 0;
    for (int i = 0; i <= menu; ++i) menuPeak = std::max(menuPeak, s[i].peakKb);
    for (int i = loading + 1; i <= loaded; ++i) loadingPeak = std::max(loadingPeak, s[i].peakKb);
    state.counters["menu_peak_kb"] = static_cast<double>(menuPeak);
    state.counters["menu_rss_kb"] = static_cast<double>(s[menu].rssKb);
    state.counters["loading_peak_kb"] = static_cast<double>(loadingPeak);
    state.counters["racing_peak_kb"] = static_cast<double>(s[racing + 1].peakKb);
    state.counters["menu_tex"] = static_cast<double>(s[menu].textureBytes);
    state.counters["loaded_tex"] = static_cast<double>(s[loaded].textureBytes);
    state.counters["racing_tex"] = static_cast<double>(s[racing + 1].textureBytes);
    state.counters["menu_cache"] = static_cast<double>(s[menu].cacheBytes);
    state.counters["loaded_cache"] = static_cast<double>(s[loaded].cacheBytes);
    state.counters["racing_cache"] = static_cast<double>(s[racing + 1].cacheBytes);
    state.counters["rss_trip1_kb"] = static_cast<double>(s[trip1].rssKb);
    state.counters["rss_trip10_kb"] = static_cast<double>(s[trip10].rssKb);
    state.counters["growth_kb"] = static_cast<double>(s[trip10].rssKb - s[trip1].rssKb);
    state.counters["rss_trip2_kb"] = static_cast<double>(s[trip2].rssKb);
    state.counters["rss_trip20_kb"] = static_cast<double>(s[trip20].rssKb);
    const int trips[] = {1, 2, 10, 20};
    const int samples[] = {trip1, trip2, trip10, trip20};
    for (int i = 0; i < 4; ++i) {
        state.counters["heap_trip" + std::to_string(trips[i]) + "_kb"] =
            static_cast<double>(s[samples[i]].heapBytes) / 1024.0;
    }
    state.counters["heap_growth_kb"] = static_cast<double>(s[trip20].heapBytes - s[trip2].heapBytes) / 1024.0;
    state.counters["tex_trip1"] = static_cast<double>(s[trip1].textureBytes);
    state.counters["tex_trip10"] = static_cast<double>(s[trip10].textureBytes);
    state.counters["cache_trip1"] = static_cast<double>(s[trip1].cacheBytes);
    state.counters["cache_trip10"] = static_cast<double>(s[trip10].cacheBytes);
}
BENCHMARK(BM_RaceMemory)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
