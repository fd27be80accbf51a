// The garage camera's per-frame step (SceneMenu::updateCamera at 33 ms): orbiting; moving between
// fixed points (each move restarted toward the next point as the last one ends, so the three
// shapes all run); and free look with a finger dragging. The scene is built without its loading:
// the camera needs none. Counter allocations_per_frame: operator new over the timed frames (0
// expected from the camera; the scene's own threads run alongside and add a few over long runs,
// at the same rate in every mode).
#include <benchmark/benchmark.h>

#include "bench/engine/CountingAllocator.h"
#include "bench/frontend/BenchMenu.h"
#include "frontend/SceneMenu.h"
#include "tests/frontend/SceneMenuCameraProbe.h"

namespace {

constexpr int FRAME_MS = 33;

enum Mode { ORBIT, MOVE, FREE_LOOK };

// Points whose moves take all three shapes: 9 -> 6 straight, 6 -> 3 and 3 -> 1 around, 1 -> 2
// over, 2 -> 9 over.
constexpr int MOVE_POINTS[] = {9, 6, 3, 1, 2};
constexpr int MOVE_POINT_COUNT = sizeof(MOVE_POINTS) / sizeof(MOVE_POINTS[0]);

bool moving(const SceneMenu& scene) {
    const int mode = SceneMenuTestAccess::Camera::mode(scene);
    return mode >= SceneMenu::CAMERA_MOVE_LINEAR && mode <= SceneMenu::CAMERA_MOVE_OVER;
}

void BM_UpdateCamera(benchmark::State& state) {
    benchmenu::MenuEngine sample;
    if (!sample.ok) {
        state.SkipWithError("the sample folder's tables did not load");
        return;
    }
    auto* scene = new SceneMenu(sample.engine);
    scene->_incRef();
    int next = 0;
    int x = 300;
    switch (state.range(0)) {
        case ORBIT:
            scene->cameraRotate(true, SceneMenu::ROTATE_FROM_HEIGHT_STANDARD,
                                SceneMenu::ROTATE_AT_HEIGHT_STANDARD, SceneMenu::CAMERA_RADIUS_DEFAULT);
            break;
        case MOVE:
            scene->cameraMoveToFixedPoint(MOVE_POINTS[next++], true);
            break;
        default:
            scene->cameraMoveToFixedPoint(1, true);
            SceneMenuTestAccess::Camera::enter(*scene, SceneMenu::STATE_FREE_LOOK);
            scene->cameraFreeLook();
            scene->pointerPressed(x, 300, 0, 1);
            break;
    }
    long long moves = 0;
    const long long allocations = benchalloc::allocations.load();
    for (auto _ : state) {
        if (state.range(0) == MOVE && !moving(*scene)) {
            scene->cameraMoveToFixedPoint(MOVE_POINTS[next], false);
            next = (next + 1) % MOVE_POINT_COUNT;
            ++moves;
        } else if (state.range(0) == FREE_LOOK) {
            x = x >= 700 ? 300 : x + 4;
            scene->pointerDragged(x, 300, 0);
        }
        scene->updateCamera(FRAME_MS);
        benchmark::DoNotOptimize(SceneMenuTestAccess::Camera::displayed(*scene)[0]);
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocations_per_frame"] =
        static_cast<double>(benchalloc::allocations.load() - allocations) / frames;
    state.counters["moves_started"] = static_cast<double>(moves);
    scene->end();
    if (scene->_decRef()) delete scene;
}
BENCHMARK(BM_UpdateCamera)
    ->Arg(ORBIT)
    ->Arg(MOVE)
    ->Arg(FREE_LOOK)
    ->ArgName("mode")
    ->Unit(benchmark::kNanosecond);

}  // namespace
