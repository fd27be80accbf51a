// The frames of a race on the program path with the real clock, as a player's run has them: the
// game runs in a process of its own (ProgramProbe.h) on the sample folder with a saved career,
// goes from the main menu into a quick race through the player's touches and races on, and every
// pass of its frame loop is recorded on the main thread: its busy time (without the pacing sleep),
// its CPU time, its time runnable but without a processor (the machine's load) and the rest, the
// time it waited.
//
// BM_MusicStartWait: the sample's music cut to 4-second tracks, so the jukebox starts a track
// every few seconds (GStreamer decoding into its fake sink), at least ten while racing. The
// renderer draws on the main thread (LP_NUM_THREADS=0), so a frame waits for nothing but locks,
// conditions and files. Counters:
//   tracks          tracks started while racing
//   wait_max_ms     the longest wait of one frame in the 3 seconds after each of the first ten of
//                   those starts (the old track's stop before it, its preroll, play and fade-in);
//                   wait_p99_ms the 99th percentile of those frames' waits
//   quiet_max_ms    the longest wait of a racing frame outside every start's 3 seconds
// BM_RaceFrameTimes: the sample folder as it is, 3000 racing frames. Counters: busy_p50_ms,
// busy_p99_ms, busy_max_ms, cpu_p50_ms, cpu_p99_ms, cpu_max_ms, over_20ms (racing frames busier
// than 20 ms, each printed on standard error with its update and paint, CPU, queued and waited
// time, page faults, texture bytes uploaded and the jukebox's track; frame_causes.py beside this
// file names where the main thread spent such a frame from a perf recording of the run).
// Run: EGL_PLATFORM=surfaceless build/release/bench/frontend/bench_frontend --benchmark_filter=Race
// (VOSKET_PROBE_KEEP=1 keeps each run's folder, with its report).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/frontend/ProgramProbe.h"

namespace {

constexpr int FRAME_BOUND = 20000;  // only stops a run that loses its way
constexpr const char* RACING = "race 6";
constexpr int TRACKS = 10;
constexpr int SHORT_TRACK_SECONDS = 4;
constexpr int MUSIC_RACING_FRAMES = 1800;  // a track starts every 4.2 s, 7 s at 30 frames a second
constexpr int RACING_FRAMES = 3000;
constexpr double LONG_FRAME_MS = 20;
constexpr double AFTER_START_MS = 3000;

std::string tap(int frame, int x, int y) {
    const std::string at = " 0 " + std::to_string(x) + " " + std::to_string(y) + "\n";
    return std::to_string(frame) + " down" + at + std::to_string(frame + 1) + " up" + at;
}

// From the main menu into a quick race on the chooser's first track, then `frames` frames of it.
std::string raceScript(int frames) {
    return "after menu 15\n" + tap(40, 210, 525) + "after menu 49\n" + tap(40, 922, 563) + "after race 6\n" +
           std::to_string(frames) + " navigator exit\n";
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())))];
}

// A run into a race with every frame recorded; false (the benchmark skipped) when it lost its way.
bool raceRun(benchmark::State& state, probe::Run& run, int racingFrames, int shortMusicSeconds,
             const probe::RunOptions& options) {
    probe::WorkFolder work;
    if (work.path.empty() || !probe::seedCareer(work.path + "/data")) {
        state.SkipWithError("the career could not be seeded");
        return false;
    }
    if (shortMusicSeconds > 0 && !probe::useShortMusic(work.path, shortMusicSeconds)) {
        state.SkipWithError("the music could not be cut");
        return false;
    }
    for (auto _ : state) run = probe::runGame(work.path, raceScript(racingFrames), FRAME_BOUND, options);
    if (run.exitCode != 0 || run.find(RACING) == nullptr) {
        std::fprintf(stderr, "%s\n", run.out.c_str());
        state.SkipWithError("the program did not race");
        return false;
    }
    return true;
}

void BM_MusicStartWait(benchmark::State& state) {
    probe::RunOptions options;
    options.fixedStep = false;
    options.recordFrames = true;
    options.environment = {{"LP_NUM_THREADS", "0"}};
    probe::Run run;
    if (!raceRun(state, run, MUSIC_RACING_FRAMES, SHORT_TRACK_SECONDS, options)) return;
    // The racing frames at which a track started (the jukebox's track changed to another).
    std::vector<double> startsMs;
    int track = -1;
    for (const probe::FrameSample& f : run.frames) {
        if (f.track != -1 && f.track != track && f.state == RACING) startsMs.push_back(f.startMs);
        track = f.track;
    }
    state.counters["tracks"] = static_cast<double>(startsMs.size());
    if (startsMs.size() < TRACKS) {
        state.SkipWithError("fewer than ten tracks started in the race");
        return;
    }
    auto within = [&](double at, size_t starts) {
        for (size_t i = 0; i < starts; ++i) {
            if (at >= startsMs[i] && at <= startsMs[i] + AFTER_START_MS) return true;
        }
        return false;
    };
    std::vector<double> during, quiet;
    for (const probe::FrameSample& f : run.frames) {
        if (f.state != RACING) continue;
        if (within(f.startMs, TRACKS)) {
            during.push_back(f.waitedMs);
        } else if (!within(f.startMs, startsMs.size())) {
            quiet.push_back(f.waitedMs);
        }
    }
    state.counters["wait_max_ms"] = percentile(during, 1.0);
    state.counters["wait_p99_ms"] = percentile(during, 0.99);
    state.counters["quiet_max_ms"] = percentile(quiet, 1.0);
}
BENCHMARK(BM_MusicStartWait)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_RaceFrameTimes(benchmark::State& state) {
    probe::RunOptions options;
    options.fixedStep = false;
    options.recordFrames = true;
    probe::Run run;
    if (!raceRun(state, run, RACING_FRAMES, 0, options)) return;
    std::vector<double> busy, cpu;
    int over = 0;
    for (const probe::FrameSample& f : run.frames) {
        if (f.state != RACING) continue;
        busy.push_back(f.busyMs);
        cpu.push_back(f.cpuMs);
        if (f.busyMs <= LONG_FRAME_MS) continue;
        ++over;
        std::fprintf(
            stderr,
            "long frame at %.0f ms (monotonic %.3f s): busy %.1f cpu %.1f queued %.1f waited %.1f | "
            "update %.1f (cpu %.1f, waited %.1f) paint %.1f (cpu %.1f, waited %.1f) | faults %ld/%ld | "
            "textures %lld bytes | track %d\n",
            f.startMs, (run.startMonotonicMs + f.startMs) / 1000, f.busyMs, f.cpuMs, f.queuedMs, f.waitedMs,
            f.updateBusyMs, f.updateCpuMs, f.updateWaitedMs, f.paintBusyMs, f.paintCpuMs, f.paintWaitedMs,
            f.minorFaults, f.majorFaults, f.textureBytes, f.track);
    }
    state.counters["frames"] = static_cast<double>(busy.size());
    state.counters["busy_p50_ms"] = percentile(busy, 0.5);
    state.counters["busy_p99_ms"] = percentile(busy, 0.99);
    state.counters["busy_max_ms"] = percentile(busy, 1.0);
    state.counters["cpu_p50_ms"] = percentile(cpu, 0.5);
    state.counters["cpu_p99_ms"] = percentile(cpu, 0.99);
    state.counters["cpu_max_ms"] = percentile(cpu, 1.0);
    state.counters["over_20ms"] = over;
}
BENCHMARK(BM_RaceFrameTimes)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
