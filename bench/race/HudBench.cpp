// The HUD's cost per racing frame, for each event type: a quick race of the type on the first
// sample circuit with three rivals, loaded on this thread (texts and fonts too) and run into its
// racing state. Each iteration is one 33 ms frame: the scene's update, then updateHUD and
// renderHUD (timed) and the 3D pass render3D (timed apart), drawn against the recording GL.
// Counters: the HUD's CPU time as a share of the same frames' 3D submission (hud_to_3d), the GL
// calls per frame of each (gl_calls_per_hud, gl_calls_per_3d), and whether the race was still
// running at the end.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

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
constexpr int TIMED_FRAMES = 300;
constexpr int WARM_UP_FRAMES = 60;

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// A race of the event type, loaded here and run into its racing state.
struct HudRace {
    explicit HudRace(int eventType) {
        if (!sample.ok) return;
        // The HUD's texts and fonts, and the text buffers of the messages.
        engine->loadTextSDKStrings();
        engine->initTempStringBuffers();
        engine->resetRMSGameData();
        engine->rmsSetActiveCarIndex(0);
        Event& event = engine->getQuickRaceEvent();
        event.m_type = static_cast<signed char>(eventType);
        event.m_timeLimit = 600;
        event.m_copTarget = 50;
        event.m_targetScore = 100000;
        event.m_hotCarIndex = 0;
        event.m_hotCarHealthLimit = 20 << 16;
        scene = benchrace::racingQuickRace(engine, RIVALS, FRAME_MS);
        ok = scene != nullptr;
    }

    benchrace::SampleEngine sample;
    AppEngine* engine = sample.engine;
    std::unique_ptr<SceneGame> scene;
    bool ok = false;
};

void BM_HudFrameRecordingGL(benchmark::State& state) {
    if (!benchsupport::headlessView()->isInitialized()) {
        state.SkipWithError("no window");
        return;
    }
    m3g::gl::Recorder gl(false);
    HudRace race(static_cast<int>(state.range(0)));
    if (!race.ok) {
        state.SkipWithError("the sample race does not reach its racing state");
        return;
    }
    SceneGame& scene = *race.scene;
    auto* target = new midp::GraphicsIPhoneGLES(nullptr);
    target->_incRef();
    SDKUtils::setGraphics(target);
    // The first frames upload what they draw (the quads' and the fonts' textures).
    for (int i = 0; i < WARM_UP_FRAMES; ++i) {
        scene.update(FRAME_MS);
        scene.render3D(target);
        scene.renderHUD(target);
    }
    double hud = 0, world = 0;
    long long hudCalls = 0, worldCalls = 0;
    for (auto _ : state) {
        scene.updateAccelerometerValues(true, 4.0f, 4.0f);
        scene.update(FRAME_MS);
        const long long before = gl.total();
        const Clock::time_point t0 = Clock::now();
        scene.render3D(target);
        const Clock::time_point t1 = Clock::now();
        const long long calls = gl.total();
        worldCalls += calls - before;
        scene.updateHUD(FRAME_MS);
        scene.renderHUD(target);
        const Clock::time_point t2 = Clock::now();
        hudCalls += gl.total() - calls;
        world += seconds(t0, t1);
        hud += seconds(t1, t2);
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["hud_us"] = hud / frames * 1e6;
    state.counters["render3d_us"] = world / frames * 1e6;
    state.counters["hud_to_3d"] = world > 0 ? hud / world : 0;
    state.counters["gl_calls_per_hud"] = static_cast<double>(hudCalls) / frames;
    state.counters["gl_calls_per_3d"] = static_cast<double>(worldCalls) / frames;
    state.counters["racing"] = scene.getState() == SceneGame::STATE_MAIN;
    SDKUtils::setGraphics(nullptr);
    midp::DECREF(target);
}
// Event types circuit (0) to drift (8).
BENCHMARK(BM_HudFrameRecordingGL)->DenseRange(0, 8)->Unit(benchmark::kMicrosecond)->Iterations(TIMED_FRAMES);

}  // namespace
