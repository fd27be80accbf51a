// A paused race frame against a racing frame of the same scene: a quick circuit race on the first
// sample circuit with three rivals, loaded on this thread (texts, fonts and the icon menu's quads
// too) and run into its racing state. A frame is the scene's update and render (the 3D pass, then
// the HUD while racing, or the dimmed race and the pause icon menu while paused), drawn against
// the recording GL. The racing frames are timed first, outside the benchmark's loop; then the game
// pauses and resumes, the pause menu slides in, and the loop times paused frames. Counters: the CPU
// time of each (paused_us, racing_us) and their ratio (paused_to_racing), the ratio of their
// render calls alone (render_paused_to_racing), GL calls per frame, and
// the allocations per steady frame of each (the counting allocator of the engine benchmarks).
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

namespace {

constexpr int FRAME_MS = 33;
constexpr int RIVALS = 3;
constexpr int TIMED_FRAMES = 300;
constexpr int WARM_UP_FRAMES = 60;
// The icon menu (bar, buttons, highlight, labels), the title bar and the soft keys.
constexpr int MENU_QUAD_GROUPS[] = {68, 69, 70, 61, 62, 63, 64, 65, 66, 67, 55, 75, 76, 59, 17};

using Clock = std::chrono::steady_clock;

struct PausableRace {
    PausableRace() {
        if (!sample.ok) return;
        engine->loadTextSDKStrings();
        engine->initWraps();
        engine->initTempStringBuffers();
        for (int group : MENU_QUAD_GROUPS) engine->m_quads.loadQuads(group);
        engine->resetRMSGameData();
        engine->rmsSetActiveCarIndex(0);
        Event& event = engine->getQuickRaceEvent();
        event.m_type = Event::TYPE_CIRCUIT;
        scene = benchrace::racingQuickRace(engine, RIVALS, FRAME_MS);
        ok = scene != nullptr;
    }

    benchrace::SampleEngine sample;
    AppEngine* engine = sample.engine;
    std::unique_ptr<SceneGame> scene;
    bool ok = false;
};

// One frame's CPU time, GL calls and allocations, summed.
struct Totals {
    double seconds = 0;
    double renderSeconds = 0;
    long long glCalls = 0;
    long long allocations = 0;

    void frame(SceneGame& scene, midp::Graphics* target, const m3g::gl::Recorder& gl) {
        const long long calls = gl.total();
        const long long allocs = benchalloc::allocations.load();
        const Clock::time_point t0 = Clock::now();
        scene.update(FRAME_MS);
        const Clock::time_point t1 = Clock::now();
        scene.render(target);
        const Clock::time_point t2 = Clock::now();
        seconds += std::chrono::duration<double>(t2 - t0).count();
        renderSeconds += std::chrono::duration<double>(t2 - t1).count();
        allocations += benchalloc::allocations.load() - allocs;
        glCalls += gl.total() - calls;
    }
};

void BM_PausedFrameRecordingGL(benchmark::State& state) {
    if (!benchsupport::headlessView()->isInitialized()) {
        state.SkipWithError("no window");
        return;
    }
    m3g::gl::Recorder gl(false);
    PausableRace race;
    if (!race.ok) {
        state.SkipWithError("the sample race does not reach its racing state");
        return;
    }
    SceneGame& scene = *race.scene;
    auto* target = new midp::GraphicsIPhoneGLES(nullptr);
    target->_incRef();
    SDKUtils::setGraphics(target);
    // The first frames upload what they draw (the quads' and the fonts' textures).
    Totals warmUp, racing, paused;
    for (int i = 0; i < WARM_UP_FRAMES; ++i) warmUp.frame(scene, target, gl);
    for (int i = 0; i < TIMED_FRAMES; ++i) racing.frame(scene, target, gl);
    const bool stillRacing = scene.getState() == SceneGame::STATE_MAIN;

    scene.pause();
    scene.resume();
    for (int i = 0; i < WARM_UP_FRAMES; ++i) warmUp.frame(scene, target, gl);
    const bool menuResting = scene.getMenuState() == SceneGame::MENU_PAUSE &&
                             race.engine->m_iconMenuState == AppEngine::ICON_MENU_IDLE;
    for (auto _ : state) paused.frame(scene, target, gl);

    const double frames = static_cast<double>(state.iterations());
    state.counters["paused_us"] = paused.seconds / frames * 1e6;
    state.counters["racing_us"] = racing.seconds / TIMED_FRAMES * 1e6;
    state.counters["paused_to_racing"] =
        racing.seconds > 0 ? paused.seconds / frames / (racing.seconds / TIMED_FRAMES) : 0;
    state.counters["render_paused_to_racing"] =
        racing.renderSeconds > 0 ? paused.renderSeconds / frames / (racing.renderSeconds / TIMED_FRAMES) : 0;
    state.counters["gl_calls_paused"] = static_cast<double>(paused.glCalls) / frames;
    state.counters["gl_calls_racing"] = static_cast<double>(racing.glCalls) / TIMED_FRAMES;
    state.counters["allocs_per_paused_frame"] = static_cast<double>(paused.allocations) / frames;
    state.counters["allocs_per_racing_frame"] = static_cast<double>(racing.allocations) / TIMED_FRAMES;
    state.counters["racing"] = stillRacing;
    state.counters["menu_resting"] = menuResting;
    SDKUtils::setGraphics(nullptr);
    midp::DECREF(target);
}
BENCHMARK(BM_PausedFrameRecordingGL)->Unit(benchmark::kMicrosecond)->Iterations(TIMED_FRAMES);

}  // namespace
