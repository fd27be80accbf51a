// The collision pass alone (broad phase, proximity, responses and separation, the tables' swap)
// on a crowded field: all 40 slots taken within a few units of the player on the largest sample
// track. Each frame first puts the field back where it started, so every frame meets the same
// contacts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "bench/engine/CountingAllocator.h"
#include "bench/race/BenchRace.h"
#include "engine/loop/AppEngine.h"
#include "race/SceneGame.h"
#include "tests/race/SceneGameTestAccess.h"
#include "track/TrackObject.h"

// The driving step's track order, which the collision pass walks.
struct SceneGameTestAccess::CollisionBench {
    static void orderByDistance(SceneGame& s) {
        if (s.m_trackOrder.length != SceneGame::MAX_TRACK_OBJECTS)
            s.m_trackOrder = midp::array<TrackObject*>(SceneGame::MAX_TRACK_OBJECTS);
        for (int i = 0; i < s.m_trackOrder.length; ++i) s.m_trackOrder[i] = s.m_allObjects[i];
        std::stable_sort(s.m_trackOrder.elements(), s.m_trackOrder.elements() + s.m_trackOrder.length,
                         [](const TrackObject* a, const TrackObject* b) {
                             return a->getSplineDistance() < b->getSplineDistance();
                         });
    }
};

namespace {

constexpr int ONE = 1 << 16;
constexpr int LARGEST_TRACK = 16;

struct Placed {
    TrackObject* object;
    int distance, lateral, speed;
};

struct CrowdedRace {
    CrowdedRace() {
        if (!sample.ok || engine->getNumTracks() <= LARGEST_TRACK) return;
        engine->resetRMSGameData();
        engine->rmsSetActiveCarIndex(0);
        engine->loadTrack(LARGEST_TRACK);
        engine->seedRandom(7);
        scene = std::make_unique<SceneGame>(engine, engine->getAnimationManager3D());
        scene->preLoadSetup();
        for (int step = 0; step < 100 && scene->getLoadingControl() != SceneGame::LOADING_FINISHED; ++step)
            scene->updateLoadingState(SceneGame::LOADING_THREAD_DT);
        scene->createTrackObjects();
        TrackObject* player = scene->getPlayerCar();
        if (!player) return;
        const int base = 40 * ONE;
        // Cars first (traffic while models last), then props, two abreast every 0.4 units.
        for (int i = 0; scene->getFreeObjectIDX() != -1 && i < 200; ++i) {
            const int distance = base + (i / 2) * (ONE * 2 / 5) - 4 * ONE;
            const int lateral = (i % 2 == 0 ? -ONE : ONE) / 3;
            if (!scene->createObject(TrackObject::TYPE_CIVILIAN_PARKED, -1, distance, lateral))
                scene->createObject(TrackObject::TYPE_PROP_FIRST, -1, distance, lateral);
        }
        player->setLocation(base, 0);
        for (int i = 0; i < scene->getAllObjects().length; ++i) {
            TrackObject* o = scene->getAllObjects()[i];
            if (!o->isInitialised()) continue;
            o->setVisible(true);
            const int speed = o->getFlags(TrackObject::FLAG_CAR) ? 4 * ONE + (i % 5) * ONE / 2 : 0;
            field.push_back({o, o->getSplineDistance(), o->getLateralPosF(), speed});
        }
        ok = scene->getFreeObjectIDX() == -1;
    }
    // Back to the starting places and speeds, the previous frame's places latched.
    void reset() {
        for (const Placed& p : field) {
            p.object->setLocation(p.distance, p.lateral);
            p.object->setSpeedF(0);
            p.object->updateSpline(0);
            p.object->setSpeedF(p.speed);
        }
        SceneGameTestAccess::CollisionBench::orderByDistance(*scene);
    }

    benchrace::SampleEngine sample;
    AppEngine* engine = sample.engine;
    std::unique_ptr<SceneGame> scene;
    std::vector<Placed> field;
    bool ok = false;
};

void BM_CollisionPassCrowdedField(benchmark::State& state) {
    CrowdedRace race;
    if (!race.ok) {
        state.SkipWithError("the crowded sample race does not load");
        return;
    }
    long long allocations = 0;
    for (auto _ : state) {
        race.reset();
        const long long before = benchalloc::allocations.load();
        race.scene->updateCollisionsAndProximity();
        race.scene->resolveCollisionPairs();
        race.scene->swapCollisionPairs();
        allocations += benchalloc::allocations.load() - before;
    }
    state.counters["objects"] = static_cast<double>(race.field.size());
    // The pass builds its boxes in scratch kept by the scene: nothing is allocated per frame (the
    // reset's lighting lookup may allocate, and is left out of the count).
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CollisionPassCrowdedField)->Unit(benchmark::kMicrosecond);

// The same field's reset alone, to subtract from the pass.
void BM_CollisionFieldResetOnly(benchmark::State& state) {
    CrowdedRace race;
    if (!race.ok) {
        state.SkipWithError("the crowded sample race does not load");
        return;
    }
    for (auto _ : state) race.reset();
}
BENCHMARK(BM_CollisionFieldResetOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
