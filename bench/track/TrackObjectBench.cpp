// One race frame of 40 road objects (player, rivals, traffic, police and props on the full
// track): update of every slot, then the nodes and mini-map markers, against 40 bare spline
// evaluations at the same distances (the floor of placing 40 objects).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/track/BenchTrack.h"
#include "engine/AppEngine.h"
#include "m3g/Group.h"
#include "runtime/io/FileSystemTest.h"
#include "tests/track/FakeRaceScene.h"
#include "track/NonUniformSpline.h"
#include "track/TrackObject.h"

namespace {

using benchtrack::ONE;
constexpr int kObjects = 40;
constexpr int kFrameMs = 40;

struct RaceOnTrack {
    RaceOnTrack() {
        midp::test::setBaseFolder(VOSKET_RESPACK_DIR "/folder");
        engine = AppEngine::createAppEngine(nullptr);
        engine->_incRef();
        ok = engine->loadCarData() && engine->loadObjectData();
        engine->setRaceParameters(AppEngine::RACE_MODE_QUICK);
        engine->getQuickRaceEvent().m_type = Event::TYPE_CIRCUIT;
        benchtrack::buildTrack(spline);
        scene.spline = &spline;
        scene.recording = false;
        const int types[] = {TrackObject::TYPE_PLAYER,          TrackObject::TYPE_ENEMY,
                             TrackObject::TYPE_ENEMY,           TrackObject::TYPE_ENEMY,
                             TrackObject::TYPE_CIVILIAN,        TrackObject::TYPE_CIVILIAN_ONCOMING,
                             TrackObject::TYPE_CIVILIAN_PARKED, TrackObject::TYPE_COP};
        for (int i = 0; i < kObjects; ++i) {
            objects.push_back(std::make_unique<TrackObject>(&scene));
            TrackObject& object = *objects.back();
            const int type = i < 8 ? types[i] : TrackObject::TYPE_PROP_FIRST + i % 20;
            object.init(type);
            if (type == TrackObject::TYPE_PLAYER) scene.playerCar = &object;
            if (object.getFlags(TrackObject::FLAG_PROP)) {
                midp::array<m3g::Node*> nodes(2);
                nodes[0] = new m3g::Group();
                nodes[1] = new m3g::Group();
                object.setNodes(nodes);
            }
            object.setLocation(100 * ONE + i * ONE / 2, object.getLateralPosF());
        }
    }
    ~RaceOnTrack() {
        objects.clear();
        if (engine->_decRef()) delete engine;
        midp::test::setBaseFolder(nullptr);
    }
    AppEngine* engine = nullptr;
    bool ok = false;
    NonUniformSpline spline;
    FakeRaceScene scene{1};
    std::vector<std::unique_ptr<TrackObject>> objects;
};

void BM_TrackObjectFrame(benchmark::State& state) {
    RaceOnTrack race;
    if (!race.ok) {
        state.SkipWithError("sample folder missing");
        return;
    }
    for (auto _ : state) {
        for (auto& object : race.objects) {
            if (object->isInitialised()) object->update(kFrameMs);
        }
        for (auto& object : race.objects) {
            if (!object->isInitialised()) continue;
            if (!object->isPlayerCar()) object->updateNodes();
            object->updateMiniMapNodes();
        }
        // Keep the field together: the player drives at the traffic's pace.
        race.scene.playerCar->setSpeedF(TrackObject::CIV_MAX_SPEED_LEFT_F);
    }
    int live = 0;
    for (auto& object : race.objects) live += object->isInitialised() ? 1 : 0;
    state.counters["live_objects"] = live;
}
BENCHMARK(BM_TrackObjectFrame)->Unit(benchmark::kMicrosecond);

void BM_BareSplineEvaluations(benchmark::State& state) {
    NonUniformSpline spline;
    benchtrack::buildTrack(spline);
    midp::array<int> position(3), tangent(3), spare;
    int d = 100 * ONE;
    for (auto _ : state) {
        for (int i = 0; i < kObjects; ++i) {
            spline.getPositionAndTangent(d + i * ONE / 2, position, tangent, spare);
        }
        d += ONE / 10;
        benchmark::DoNotOptimize(position.elements());
    }
}
BENCHMARK(BM_BareSplineEvaluations)->Unit(benchmark::kMicrosecond);

}  // namespace
