// The touch queue per event (queued by the loop, delivered by the update to an idle scene) and
// the free-channel probe over 24 channels of the audio layer's null device.

#include <benchmark/benchmark.h>

#include "engine/loop/AppEngine.h"
#include "framework/Scene.h"
#include "platform/audio/AudioTest.h"

// The engine's test access, as the engine tests have it: installs the current scene.
class EngineTestAccess {
public:
    static void setScene(AppEngine& engine, Scene* scene) { midp::assignRef(engine.m_scene, scene); }
};

namespace {

class IdleScene : public Scene {
public:
    explicit IdleScene(AppEngine* engine) : Scene(engine) {}
    void start(int) override {}
    void pause() override {}
    void resume() override {}
    void end() override {}
    void render(midp::Graphics*) override {}
    void processKeys(int, int) override {}
    void pointerDragged(int x, int, int) override { benchmark::DoNotOptimize(x); }
    void pointerPressed(int x, int, int, int) override { benchmark::DoNotOptimize(x); }
    void pointerReleased(int x, int, int) override { benchmark::DoNotOptimize(x); }
    void update(int) override {}
};

// A frame's worth of touches (a press, moves, a release) queued and delivered; per event.
void BM_TouchQueuePerEvent(benchmark::State& state) {
    auto* engine = new AppEngine(nullptr);
    engine->_incRef();
    EngineTestAccess::setScene(*engine, new IdleScene(engine));
    const int events = static_cast<int>(state.range(0));
    for (auto _ : state) {
        engine->pointerPressed(1, 2, 0, 1);
        for (int i = 2; i < events; ++i) engine->pointerDragged(i, i, 0);
        engine->pointerReleased(3, 4, 0);
        engine->processPointerEvents();
    }
    state.SetItemsProcessed(state.iterations() * events);
    EngineTestAccess::setScene(*engine, nullptr);
    if (engine->_decRef()) delete engine;
}
BENCHMARK(BM_TouchQueuePerEvent)->Arg(10)->Arg(150);

// Every channel free: 24 opened, configured and closed, probe after probe on one device without
// recording, as a long channel popup probes in the program.
void BM_ChannelProbe24(benchmark::State& state) {
    platform::audio::test::reset();
    platform::audio::test::setRecording(false);
    for (auto _ : state) benchmark::DoNotOptimize(AppEngine::GetDeviceAvailableChannelCount(24));
    platform::audio::test::reset();
}
BENCHMARK(BM_ChannelProbe24)->Unit(benchmark::kMicrosecond);

}  // namespace
