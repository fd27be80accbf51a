// The track's visibility window per frame on the largest sample track: the player moving at a
// racing pace (sections come and go at the window's edges) and standing still (nothing changes).
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/race/BenchRace.h"
#include "engine/loop/AppEngine.h"
#include "framework/ResourceManager.h"
#include "race/SceneGame.h"
#include "track/NonUniformSpline.h"

namespace {

struct SampleRace {
    SampleRace() {
        ok = sample.ok;
        if (!ok) return;
        // The track with the most sections.
        int best = 0, bestSections = -1;
        for (int t = 0; t < engine->getNumTracks(); ++t) {
            engine->loadTrack(t);
            SceneGame probe(engine, engine->getAnimationManager3D());
            probe.loadTrack(engine->getTrackDataResID(), engine->getTrackEnvironmentResID());
            if (probe.getTrackSectionCount() > bestSections)
                best = t, bestSections = probe.getTrackSectionCount();
        }
        engine->loadTrack(best);
        scene = std::make_unique<SceneGame>(engine, engine->getAnimationManager3D());
        scene->loadTrack(engine->getTrackDataResID(), engine->getTrackEnvironmentResID());
    }
    benchrace::SampleEngine sample;
    AppEngine* engine = sample.engine;
    std::unique_ptr<SceneGame> scene;
    bool ok = false;
};

// One frame at 60 frames a second and 30 units a second: 0.5 units a frame.
void BM_UpdateTrackVisibilityMoving(benchmark::State& state) {
    SampleRace race;
    if (!race.ok) return state.SkipWithError("the sample tables are refused");
    const int length = race.scene->getTrackSpline()->getMaxDistance();
    int distance = 0;
    for (auto _ : state) {
        race.scene->updateTrackVisibility(distance, SceneGame::TRACK_LOOK_BEHIND_F);
        distance += 1 << 15;
        if (distance > length) distance -= length;
    }
    state.counters["sections"] = race.scene->getTrackSectionCount();
}
BENCHMARK(BM_UpdateTrackVisibilityMoving);

void BM_UpdateTrackVisibilityStill(benchmark::State& state) {
    SampleRace race;
    if (!race.ok) return state.SkipWithError("the sample tables are refused");
    const int distance = race.scene->getTrackSpline()->getMaxDistance() / 2;
    for (auto _ : state) race.scene->updateTrackVisibility(distance, SceneGame::TRACK_LOOK_BEHIND_F);
}
BENCHMARK(BM_UpdateTrackVisibilityStill);

}  // namespace
