// The game's frame loop through the real program path, headless, with an idle scene in both
// scenes' place: one pass on a fixed step (nothing sleeps, so a pass costs what its work costs;
// compare with the runtime's empty frame, bench_runtime's BM_DisplayFrame), and the frame times
// of 300 paced frames as ratios of the 33 ms slot.

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/engine/IdleScene.h"
#include "engine/loop/FramePacing.h"
#include "platform/pps/Pps.h"
#include "platform/screen/ScreenTest.h"
#include "runtime/device/WindowTest.h"
#include "runtime/io/FileSystemTest.h"
#include "runtime/program/Program.h"
#include "tests/support/TempDir.h"

namespace {

using enginebench::IdleScene;

// The milliseconds between consecutive updates of a run of `frames` frames, without the first
// `skip` (start-up). Each run has a fresh base folder (the sample's resources linked in) and PPS
// root, and a fresh window.
std::vector<double> runFrames(int frames, bool fixedStep, int skip) {
    testsupport::TempDir folder("loop-bench");
    if (!folder.made()) return {};
    const std::string root = folder.path();
    std::filesystem::create_directories(root + "/base");
    std::filesystem::create_directory_symlink(VOSKET_RESPACK_DIR "/folder/app", root + "/base/app");
    midp::test::setBaseFolder((root + "/base").c_str());
    platform::pps::setRoot(root);
    midp::test::resetWindow();
    platform::screen::test::reset();
    IdleScene::updateTimes().clear();

    std::vector<std::string> args = {"vosket", "--headless", "--pps-root",
                                     root,     "--frames",   std::to_string(frames)};
    if (fixedStep) args.push_back("--fixed-step");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    midp::runProgram(static_cast<int>(argv.size()), argv.data());

    const auto& times = IdleScene::updateTimes();
    std::vector<double> gaps;
    for (size_t i = static_cast<size_t>(skip) + 1; i < times.size(); ++i)
        gaps.push_back(std::chrono::duration<double, std::milli>(times[i] - times[i - 1]).count());
    midp::test::resetWindow();
    midp::test::setBaseFolder(nullptr);
    folder.remove();
    return gaps;
}

double mean(const std::vector<double>& values) {
    return values.empty() ? 0.0 : std::accumulate(values.begin(), values.end(), 0.0) / values.size();
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t at = std::min(values.size() - 1, static_cast<size_t>(p * values.size()));
    return values[at];
}

// One loop pass (events, PPS objects, update, paint and swap) with the idle scene, fixed step.
void BM_LoopPassFixedStep(benchmark::State& state) {
    std::vector<double> passes;
    for (auto _ : state) passes = runFrames(1010, true, 10);
    if (passes.empty()) {
        state.SkipWithError("no frames");
        return;
    }
    state.counters["pass_us"] = mean(passes) * 1000.0;
    state.counters["p99_us"] = percentile(passes, 0.99) * 1000.0;
}
BENCHMARK(BM_LoopPassFixedStep)->Iterations(1)->Unit(benchmark::kMillisecond);

// 300 paced frames: their times against the 33 ms slot.
void BM_PacedFrameTimes(benchmark::State& state) {
    std::vector<double> frames;
    for (auto _ : state) frames = runFrames(311, false, 10);
    if (frames.empty()) {
        state.SkipWithError("no frames");
        return;
    }
    state.counters["frames"] = static_cast<double>(frames.size());
    state.counters["mean_ratio"] = mean(frames) / framepacing::FRAME_MS;
    state.counters["p99_ratio"] = percentile(frames, 0.99) / framepacing::FRAME_MS;
    state.counters["max_ratio"] = *std::max_element(frames.begin(), frames.end()) / framepacing::FRAME_MS;
}
BENCHMARK(BM_PacedFrameTimes)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
