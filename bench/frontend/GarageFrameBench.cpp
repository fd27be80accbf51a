// One steady frame of the garage menu (state 24: the scene's update, then its render: the 3D
// garage with the career's car and its reflection under the icon menu) at 1024 x 600. Drawn on
// Mesa's llvmpipe through the game's headless window, for the CPU the frame costs with the driver
// (the main thread's CPU and the wall time, which includes llvmpipe's own threads, each with a
// glFinish per frame), and against the recording GL for the calls the frame makes. Counters:
// cpu_us_per_frame, wall_us_per_frame, gl_calls_per_frame (recording only) and
// allocations_per_frame (operator new over the timed frames).
#include <GLES/gl.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "bench/engine/CountingAllocator.h"
#include "bench/frontend/BenchMenu.h"
#include "bench/support/HeadlessView.h"
#include "bench/support/ThreadCpu.h"
#include "frontend/SceneMenu.h"
#include "m3g/GLRecorder.h"
#include "runtime/lcdui/GraphicsIPhoneGLES.h"
#include "sdk/SDKUtils.h"
#include "tests/frontend/SceneMenuMenusProbe.h"

namespace {

constexpr int FRAME_MS = 33;
constexpr int WARM_UP_FRAMES = 90;
constexpr int TIMED_FRAMES = 300;
constexpr int GARAGE_CAR = 0;

enum Driver { LLVMPIPE, RECORDING };

void BM_GarageFrame(benchmark::State& state) {
    if (!benchsupport::headlessView()->isInitialized()) {
        state.SkipWithError("no window");
        return;
    }
    benchmenu::MenuEngine sample;
    if (!sample.ok) {
        state.SkipWithError("the sample folder's tables did not load");
        return;
    }
    AppEngine& engine = *sample.engine;
    engine.purchaseCareerCar(GARAGE_CAR);
    engine.rmsSetActiveCarIndex(GARAGE_CAR);
    engine.rmsSetGameExists(true);
    const bool recording = state.range(0) == RECORDING;
    std::unique_ptr<m3g::gl::Recorder> gl;
    if (recording) gl = std::make_unique<m3g::gl::Recorder>(false);
    auto* scene = new SceneMenu(sample.engine);
    scene->_incRef();
    while (scene->getLoadingControl() != SceneMenu::LOADING_DONE) scene->updateLoadingState(100);
    // As from the main menu's garage item.
    SceneMenuTestAccess::Menus::enter(*scene, SceneMenu::STATE_CAREER_GARAGE, SceneMenu::PHASE_ENTERING,
                                      SceneMenu::STATE_MAIN_MENU);
    scene->initStateCareerGarage();
    auto* target = new midp::GraphicsIPhoneGLES(nullptr);
    target->_incRef();
    SDKUtils::setGraphics(target);
    auto frame = [&] {
        scene->update(FRAME_MS);
        scene->render(target);
        if (!recording) glFinish();
    };
    for (int i = 0; i < WARM_UP_FRAMES; ++i) frame();
    const long long allocations = benchalloc::allocations.load();
    const long long calls = recording ? gl->total() : 0;
    const double cpu = benchsupport::threadCpuMicros();
    const auto wall = std::chrono::steady_clock::now();
    for (auto _ : state) frame();
    const double frames = static_cast<double>(state.iterations());
    state.counters["cpu_us_per_frame"] = (benchsupport::threadCpuMicros() - cpu) / frames;
    state.counters["wall_us_per_frame"] =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - wall).count() / frames;
    state.counters["allocations_per_frame"] =
        static_cast<double>(benchalloc::allocations.load() - allocations) / frames;
    if (recording) state.counters["gl_calls_per_frame"] = static_cast<double>(gl->total() - calls) / frames;
    state.counters["car_shown"] = scene->getGarage().getCarModel() != nullptr;
    state.counters["icon_menu_idle"] = engine.m_iconMenuState == AppEngine::ICON_MENU_IDLE;
    SDKUtils::setGraphics(nullptr);
    midp::DECREF(target);
    scene->end();
    if (scene->_decRef()) delete scene;
}
BENCHMARK(BM_GarageFrame)
    ->Arg(LLVMPIPE)
    ->Arg(RECORDING)
    ->ArgName("recording_gl")
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(TIMED_FRAMES);

}  // namespace
