// The mini map's frame: its camera, the markers' rescale and the pass over its world, with the
// recording GL in place of the driver (our own CPU cost, no driver), on a full track with a
// marker for each of the 40 road-object slots.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "BenchTrack.h"
#include "bench/support/HeadlessView.h"
#include "m3g/GLRecorder.h"
#include "runtime/lcdui/GraphicsIPhoneGLES.h"
#include "tests/track/FakeRaceScene.h"
#include "track/MiniMap.h"
#include "track/MiniMapNode.h"
#include "track/TrackObject.h"

namespace {

using benchtrack::ONE;

constexpr int SLOTS = 40;

void BM_MiniMapRender(benchmark::State& state) {
    if (!benchsupport::headlessView()->isInitialized()) {
        state.SkipWithError("no window");
        return;
    }
    m3g::gl::Recorder gl(false);
    NonUniformSpline spline;
    benchtrack::buildTrack(spline);
    FakeRaceScene scene{1};
    std::vector<std::unique_ptr<TrackObject>> owned;
    midp::array<TrackObject*> objects(SLOTS);
    for (int i = 0; i < SLOTS; ++i) {
        owned.push_back(std::make_unique<TrackObject>(&scene));
        objects[i] = owned.back().get();
    }
    auto* target = new midp::GraphicsIPhoneGLES(nullptr);
    target->_incRef();
    {
        MiniMap map;
        map.create(&spline, false, true, 0, 0, objects);
        midp::array<int> position(3), none;
        for (int i = 0; i < SLOTS; ++i) {
            spline.getPositionAndTangent(spline.getMaxDistance() / 200 * i, position, none, none);
            MiniMapNode* node = objects[i]->getMiniMapNode();
            node->setTranslationx(position[0], position[2]);
            node->setColor(static_cast<int>(0xFFEEEE00u));
        }
        spline.getPositionAndTangent(0, position, none, none);
        auto frame = [&] { map.render(target, ONE, position[0], position[2], 30 * ONE, 16, 16, 200, 200); };
        frame();  // uploads
        gl.clear();
        for (auto _ : state) frame();
        state.counters["gl_calls_per_frame"] =
            static_cast<double>(gl.total()) / static_cast<double>(state.iterations());
    }
    midp::DECREF(target);
}
BENCHMARK(BM_MiniMapRender)->Unit(benchmark::kMicrosecond);

}  // namespace
