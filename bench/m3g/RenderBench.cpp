// The cost of a 3D pass: collecting, sorting and issuing a scene against the recording GL (our own
// cost, no driver), and the same frame drawn by Mesa's llvmpipe into the 1024 x 600 headless window.

#include <GLES/gl.h>
#include <benchmark/benchmark.h>

#include "bench/support/HeadlessView.h"
#include "m3g/GLRecorder.h"
#include "m3g/Graphics3DIPhone.h"
#include "runtime/lcdui/GraphicsIPhoneGLES.h"
#include "tests/m3g/SceneFixture.h"

namespace {

using namespace m3g;

// One pass as the game makes it: bind, viewport, the world, release.
struct Pass {
    explicit Pass(int meshes) : world(m3gtest::buildScene(meshes)) {
        target->_incRef();
        g3d->_incRef();
    }
    ~Pass() {
        g3d->releaseTarget();
        midp::DECREF(world);
        midp::DECREF(g3d);
        midp::DECREF(target);
    }
    void frame() {
        g3d->bindTarget(target);
        g3d->setViewport(0, 0, 1024, 600);
        g3d->render(world);
        g3d->releaseTarget();
    }

    World* world;
    midp::GraphicsIPhoneGLES* target = new midp::GraphicsIPhoneGLES(nullptr);
    Graphics3DIPhone* g3d = new Graphics3DIPhone();
};

void BM_CollectSortIssue(benchmark::State& state) {
    if (!benchsupport::headlessView()->isInitialized()) {
        state.SkipWithError("no window");
        return;
    }
    gl::Recorder gl(false);
    Pass pass(static_cast<int>(state.range(0)));
    pass.frame();  // uploads and sizes the queue
    gl.clear();
    for (auto _ : state) pass.frame();
    const double frames = static_cast<double>(state.iterations());
    const auto draws = static_cast<double>(gl.count(gl::Function::DrawElements));
    state.counters["submeshes"] = static_cast<double>(state.range(0));
    state.counters["gl_calls_per_draw"] = static_cast<double>(gl.total()) / draws;
    state.counters["gl_calls_per_frame"] = static_cast<double>(gl.total()) / frames;
}
BENCHMARK(BM_CollectSortIssue)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_LlvmpipeFrame(benchmark::State& state) {
    if (!benchsupport::headlessView()->isInitialized()) {
        state.SkipWithError("no window");
        return;
    }
    Pass pass(static_cast<int>(state.range(0)));
    pass.frame();
    glFinish();
    for (auto _ : state) {
        pass.frame();
        glFinish();
    }
    state.counters["submeshes"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_LlvmpipeFrame)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
