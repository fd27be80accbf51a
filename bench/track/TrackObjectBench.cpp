// One race frame of 40 road objects (player, rivals, traffic, police and props on the full
// track): update of every slot, then the nodes and mini-map markers, against 40 bare spline
// evaluations at the same distances (the floor of placing 40 objects). Then the frame of a full
// field with the behaviours at work (10 rivals, 20 traffic cars, 4 police cars and props, their
// sounds on the null audio device) with its heap allocations, and the player's engine sound.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/engine/CountingAllocator.h"
#include "bench/track/BenchTrack.h"
#include "engine/loop/AppEngine.h"
#include "m3g/Group.h"
#include "media/MediaManager.h"
#include "runtime/io/FileSystemTest.h"
#include "tests/track/FakeRaceScene.h"
#include "tests/track/RaceField.h"
#include "track/NonUniformSpline.h"
#include "track/TrackObject.h"

// The engine is made without a sound manager; the benchmarks install one.
class EngineTestAccess {
public:
    static void setMediaManager(AppEngine& engine, MediaManager* media) { engine.m_mediaManager = media; }
};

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

// The engine over the sample folder, with a sound manager of the race's 12 groups on the null
// audio device, and a field of road objects on a generated oval.
struct FieldOnTrack {
    // fullTrack: the 500-node loop of the frame above; else the oval with its bends and crossings.
    FieldOnTrack(racefield::Mix mix, bool fullTrack) {
        midp::test::setBaseFolder(VOSKET_RESPACK_DIR "/folder");
        engine = AppEngine::createAppEngine(nullptr);
        engine->_incRef();
        ok = engine->loadCarData() && engine->loadObjectData();
        engine->setRaceParameters(AppEngine::RACE_MODE_QUICK);
        engine->getQuickRaceEvent().m_type = Event::TYPE_CIRCUIT;
        EngineTestAccess::setMediaManager(*engine, &media);
        fullTrack ? benchtrack::buildTrack(spline) : racefield::buildTrack(spline);
        scene.spline = &spline;
        scene.recording = false;
        scene.reseedEngine();
        field = std::make_unique<racefield::RaceField>(scene, spline, mix);
    }
    ~FieldOnTrack() {
        field.reset();
        EngineTestAccess::setMediaManager(*engine, nullptr);
        if (engine->_decRef()) delete engine;
        midp::test::setBaseFolder(nullptr);
    }
    AppEngine* engine = nullptr;
    bool ok = false;
    MediaManager media{12};
    NonUniformSpline spline;
    FakeRaceScene scene{1};
    std::unique_ptr<racefield::RaceField> field;
};

void BM_TrackObjectFrameWithBehaviours(benchmark::State& state) {
    FieldOnTrack race({10, 20, 4}, state.range(0) == 0);
    if (!race.ok) {
        state.SkipWithError("sample folder missing");
        return;
    }
    // Settle the field, then count the heap in steady frames (nothing respawned).
    for (int i = 0; i < 100; ++i) race.field->frame(kFrameMs, true, false);
    const long long before = benchalloc::allocations.load();
    for (int i = 0; i < 100; ++i) race.field->frame(kFrameMs, false, false);
    state.counters["allocs_per_steady_frame"] =
        static_cast<double>(benchalloc::allocations.load() - before) / 100;
    for (auto _ : state) {
        race.field->frame(kFrameMs, true, false);
        // Keep the field together: the player drives at the traffic's pace.
        race.field->player().setSpeedF(TrackObject::CIV_MAX_SPEED_LEFT_F);
    }
    int live = 0;
    for (auto& object : race.field->objects) live += object->isInitialised() ? 1 : 0;
    state.counters["live_objects"] = live;
}
BENCHMARK(BM_TrackObjectFrameWithBehaviours)->ArgName("oval")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The player's engine sound, its three samples loaded, over a sweep of speeds through a gear.
void BM_UpdateEngineSound(benchmark::State& state) {
    FieldOnTrack race({0, 0, 0}, true);
    if (!race.ok) {
        state.SkipWithError("sample folder missing");
        return;
    }
    TrackObject& player = race.field->player();
    int speed = 0;
    for (auto _ : state) {
        speed = speed >= 3 * ONE ? 0 : speed + ONE / 64;  // through the first gear (0 to 3)
        player.setSpeedF(speed);
        player.updateEngineSound(kFrameMs);
    }
}
BENCHMARK(BM_UpdateEngineSound);

}  // namespace
