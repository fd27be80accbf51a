// A post-race page frame against a racing frame of the same scene: a quick circuit race on the
// first sample circuit with three rivals, loaded on this thread (texts and fonts too), run into
// its racing state and timed there; then won, its pages opened, and timed on the results page
// waiting for the player (the window over the dimmed race). Each iteration is one 33 ms frame:
// the scene's update and render, drawn against the recording GL. Counters: the page frame's CPU
// time as a share of the racing frame's (page_to_racing), and the allocations per frame of each
// once the first frames have run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "bench/engine/CountingAllocator.h"
#include "bench/race/BenchRace.h"
#include "bench/support/HeadlessView.h"
#include "engine/loop/AppEngine.h"
#include "m3g/GLRecorder.h"
#include "race/SceneGame.h"
#include "runtime/lcdui/GraphicsIPhoneGLES.h"
#include "sdk/SDKUtils.h"
#include "track/TrackObject.h"

namespace {

constexpr int FRAME_MS = 33;
constexpr int RIVALS = 3;
constexpr int FRAMES = 300;
constexpr int WARM_UP_FRAMES = 60;

using Clock = std::chrono::steady_clock;

struct Timed {
    double seconds = 0;
    long long allocations = 0;
};

// Frames of the scene, their update and render timed and their allocations counted.
Timed runFrames(SceneGame& scene, midp::Graphics* target, int frames) {
    Timed out;
    for (int i = 0; i < frames; ++i) {
        const long long before = benchalloc::allocations.load();
        const Clock::time_point t0 = Clock::now();
        scene.update(FRAME_MS);
        scene.render(target);
        out.seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        out.allocations += benchalloc::allocations.load() - before;
    }
    return out;
}

void BM_PostRacePageFrameRecordingGL(benchmark::State& state) {
    if (!benchsupport::headlessView()->isInitialized()) {
        state.SkipWithError("no window");
        return;
    }
    m3g::gl::Recorder gl(false);
    benchrace::SampleEngine sample;
    AppEngine* engine = sample.engine;
    if (!sample.ok) {
        state.SkipWithError("the sample folder does not load");
        return;
    }
    engine->loadTextSDKStrings();
    engine->initWraps();
    engine->initTempStringBuffers();
    engine->resetRMSGameData();
    engine->rmsSetActiveCarIndex(0);
    engine->getQuickRaceEvent().m_type = Event::TYPE_CIRCUIT;
    std::unique_ptr<SceneGame> race = benchrace::racingQuickRace(engine, RIVALS, FRAME_MS);
    if (!race) {
        state.SkipWithError("the sample race does not reach its racing state");
        return;
    }
    SceneGame& scene = *race;
    auto* target = new midp::GraphicsIPhoneGLES(nullptr);
    target->_incRef();
    SDKUtils::setGraphics(target);

    // Racing: the first frames upload what they draw.
    runFrames(scene, target, WARM_UP_FRAMES);
    const Timed racing = runFrames(scene, target, FRAMES);

    // Won in first place: the end shot, then the results page waiting for the player.
    TrackObject& player = *scene.getPlayerCar();
    player.setRacePos(0);
    player.setNumLapsCompleted(2);
    scene.trackObjectFinishedLap(&player);
    for (int i = 0; i < 3000 && !(scene.getState() == SceneGame::STATE_POST_RACE &&
                                  scene.getCurrentPage() == SceneGame::PAGE_RESULTS &&
                                  scene.getPagePhase() == SceneGame::PAGE_PHASE_OPEN);
         ++i) {
        scene.update(FRAME_MS);
        scene.render(target);
    }
    if (scene.getPagePhase() != SceneGame::PAGE_PHASE_OPEN) {
        state.SkipWithError("the results page does not open");
        SDKUtils::setGraphics(nullptr);
        midp::DECREF(target);
        return;
    }
    runFrames(scene, target, WARM_UP_FRAMES);

    Timed page;
    for (auto _ : state) {
        const Timed one = runFrames(scene, target, 1);
        page.seconds += one.seconds;
        page.allocations += one.allocations;
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["page_us"] = page.seconds / frames * 1e6;
    state.counters["racing_us"] = racing.seconds / FRAMES * 1e6;
    state.counters["page_to_racing"] =
        racing.seconds > 0 ? (page.seconds / frames) / (racing.seconds / FRAMES) : 0;
    state.counters["page_allocs_per_frame"] = static_cast<double>(page.allocations) / frames;
    state.counters["racing_allocs_per_frame"] = static_cast<double>(racing.allocations) / FRAMES;
    state.counters["on_page"] = scene.getPagePhase() == SceneGame::PAGE_PHASE_OPEN;
    SDKUtils::setGraphics(nullptr);
    midp::DECREF(target);
}
BENCHMARK(BM_PostRacePageFrameRecordingGL)->Unit(benchmark::kMicrosecond)->Iterations(FRAMES);

}  // namespace
