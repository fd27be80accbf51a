// Race set-up: bringing one object onto the road and taking it off again (createObject then
// destroy) for a roadside prop and a traffic car, on a sample race loaded as the game loads it.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/race/BenchRace.h"
#include "engine/loop/AppEngine.h"
#include "race/SceneGame.h"
#include "track/TrackObject.h"

namespace {

constexpr int ONE = 1 << 16;

// The engine over the sample folder with a quick circuit race loaded into a race scene.
struct SampleRace {
    SampleRace() {
        if (!sample.ok) return;
        engine->resetRMSGameData();
        engine->rmsSetActiveCarIndex(0);
        for (int t = 0; t < engine->getNumTracks(); ++t) {
            if (engine->getTrackFlags(t) & AppEngine::TRACK_FLAG_COUNT_LAPS) {
                engine->loadTrack(t);
                break;
            }
        }
        engine->seedRandom(7);
        scene = std::make_unique<SceneGame>(engine, engine->getAnimationManager3D());
        scene->preLoadSetup();
        for (int step = 0; step < 100 && scene->getLoadingControl() != SceneGame::LOADING_FINISHED; ++step)
            scene->updateLoadingState(SceneGame::LOADING_THREAD_DT);
        scene->createTrackObjects();
        ok = scene->getLoadingControl() == SceneGame::LOADING_FINISHED && scene->getTrafficPool().size() > 0;
    }
    benchrace::SampleEngine sample;
    AppEngine* engine = sample.engine;
    std::unique_ptr<SceneGame> scene;
    bool ok = false;
};

void createAndDestroy(benchmark::State& state, int type) {
    SampleRace race;
    if (!race.ok) {
        state.SkipWithError("the sample race does not load");
        return;
    }
    for (auto _ : state) {
        TrackObject* object = race.scene->createObject(type, -1, 10 * ONE, ONE / 2);
        if (!object) {
            state.SkipWithError("the object is refused");
            break;
        }
        object->destroy();
    }
}

void BM_CreateDestroyProp(benchmark::State& state) {
    createAndDestroy(state, TrackObject::TYPE_PROP_FIRST);
}
BENCHMARK(BM_CreateDestroyProp)->Unit(benchmark::kMicrosecond);

void BM_CreateDestroyTrafficCar(benchmark::State& state) {
    createAndDestroy(state, TrackObject::TYPE_CIVILIAN_PARKED);
}
BENCHMARK(BM_CreateDestroyTrafficCar)->Unit(benchmark::kMicrosecond);

}  // namespace
