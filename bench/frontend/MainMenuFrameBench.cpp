// One steady frame of the front end (the scene's update, then its render) drawn against the
// recording GL, so the figure is the CPU cost of the frame without the driver: the main menu with
// its icon menu at rest, against the same loaded scene in no state (an empty frame). The scene is
// loaded by its own loading steps on this thread. Counters: allocations_per_frame (operator new
// over the timed frames, 0 expected once the menu rests) and gl_calls_per_frame.
#include <benchmark/benchmark.h>

#include "bench/engine/CountingAllocator.h"
#include "bench/frontend/BenchMenu.h"
#include "bench/support/HeadlessView.h"
#include "frontend/SceneMenu.h"
#include "m3g/GLRecorder.h"
#include "runtime/lcdui/GraphicsIPhoneGLES.h"
#include "sdk/SDKUtils.h"
#include "tests/frontend/SceneMenuMenusProbe.h"

namespace {

constexpr int FRAME_MS = 33;
constexpr int WARM_UP_FRAMES = 60;
constexpr int TIMED_FRAMES = 600;

enum Content { EMPTY, MAIN_MENU };

void BM_MenuFrameRecordingGL(benchmark::State& state) {
    if (!benchsupport::headlessView()->isInitialized()) {
        state.SkipWithError("no window");
        return;
    }
    benchmenu::MenuEngine sample;
    if (!sample.ok) {
        state.SkipWithError("the sample folder's tables did not load");
        return;
    }
    m3g::gl::Recorder gl(false);
    auto* scene = new SceneMenu(sample.engine);
    scene->_incRef();
    while (scene->getLoadingControl() != SceneMenu::LOADING_DONE) scene->updateLoadingState(100);
    if (state.range(0) == MAIN_MENU) {
        // As after the intro: the menu fades in over the garage.
        SceneMenuTestAccess::Menus::enter(*scene, SceneMenu::STATE_MAIN_MENU, SceneMenu::PHASE_ENTERING,
                                          SceneMenu::STATE_INTRO);
        scene->initStateMainMenu();
    } else {
        SceneMenuTestAccess::Menus::enter(*scene, -1, -1);
    }
    auto* target = new midp::GraphicsIPhoneGLES(nullptr);
    target->_incRef();
    SDKUtils::setGraphics(target);
    for (int i = 0; i < WARM_UP_FRAMES; ++i) {
        scene->update(FRAME_MS);
        scene->render(target);
    }
    const long long allocations = benchalloc::allocations.load();
    const long long calls = gl.total();
    for (auto _ : state) {
        scene->update(FRAME_MS);
        scene->render(target);
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocations_per_frame"] =
        static_cast<double>(benchalloc::allocations.load() - allocations) / frames;
    state.counters["gl_calls_per_frame"] = static_cast<double>(gl.total() - calls) / frames;
    state.counters["icon_menu_idle"] = sample.engine->m_iconMenuState == AppEngine::ICON_MENU_IDLE;
    SDKUtils::setGraphics(nullptr);
    midp::DECREF(target);
    scene->end();
    if (scene->_decRef()) delete scene;
}
BENCHMARK(BM_MenuFrameRecordingGL)
    ->Arg(EMPTY)
    ->Arg(MAIN_MENU)
    ->ArgName("main_menu")
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(TIMED_FRAMES);

}  // namespace
