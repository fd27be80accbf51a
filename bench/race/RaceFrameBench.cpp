// The full race frame: a sprint on the largest sample track (track 16) with five rivals and the
// free slots filled with traffic, so all 40 road-object slots move, collide and draw. Each
// iteration is one 33 ms frame: the scene's update (driving, collisions, traffic, cameras) and
// render3D, drawn against the recording GL (our own CPU cost) or on Mesa's llvmpipe at 1024 x 600
// with glFinish; and the allocations per steady frame (counter allocs_per_frame, the counting
// allocator of the engine benchmarks; allocating_frames: how many of the timed frames allocated at
// all). The collision pass alone is CollisionBench.cpp's. The race
// is started and run into its racing state (and on for a while) before anything is timed; a fixed
// number of iterations keeps every run inside the race.
// BM_RaceLapFullField drives one whole sprint on the same track with the full field: seven rivals,
// the traffic of the road, police cars kept on the road ahead and sparks struck every second, so
// that every track section comes into view and goes again; it counts the lap's allocations the
// same way, over the racing frames from the first to the one before the finish.
#include <GLES/gl.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "bench/engine/CountingAllocator.h"
#include "bench/race/BenchRace.h"
#include "bench/support/HeadlessView.h"
#include "bench/support/ThreadCpu.h"
#include "engine/loop/AppEngine.h"
#include "m3g/GLRecorder.h"
#include "race/SceneGame.h"
#include "runtime/device/AccelerometerIPhone.h"
#include "runtime/lcdui/GraphicsIPhoneGLES.h"
#include "track/TrackObject.h"

namespace {

constexpr int ONE = 1 << 16;
constexpr int FRAME_MS = 33;
constexpr int LARGEST_TRACK = 16;
constexpr int RIVALS = 5;
constexpr int TIMED_FRAMES = 600;  // 20 s of racing

// A sprint on the largest track with the rivals (cars 1 to 5 in turn), loaded on this thread and
// run into its racing state; null when it does not get there.
std::unique_ptr<SceneGame> racingSprint(AppEngine* engine, int rivals, int seed) {
    engine->resetRMSGameData();
    engine->rmsSetActiveCarIndex(0);
    Event& event = engine->getQuickRaceEvent();
    event.m_type = Event::TYPE_SPRINT;
    event.m_track = LARGEST_TRACK;
    event.m_laps = 1;
    event.m_opponentCars = midp::array<int>(rivals);
    for (int i = 0; i < rivals; ++i) event.m_opponentCars[i] = 1 + i % 5;
    engine->loadTrack(LARGEST_TRACK);
    engine->seedRandom(seed);
    std::unique_ptr<SceneGame> scene = benchrace::startedRace(engine);
    if (!scene) return nullptr;
    for (int i = 0; i < 2000 && scene->getState() != SceneGame::STATE_MAIN; ++i) scene->update(FRAME_MS);
    if (scene->getState() != SceneGame::STATE_MAIN || !scene->getPlayerCar()) return nullptr;
    return scene;
}

// The sprint with five rivals, the free slots filled.
struct RacingField {
    RacingField() {
        if (!sample.ok) return;
        scene = racingSprint(engine, RIVALS, 7);
        if (!scene) return;
        fillWithTraffic();
        // The race settles in: traffic spawns and leaves, sounds and pools are in use.
        for (int i = 0; i < 150; ++i) frame(nullptr);
        ok = scene->getState() == SceneGame::STATE_MAIN;
    }

    // Every free slot gets a traffic car spread along the road ahead of the player, alternating
    // lanes and directions, while the traffic pool has a model for one; the rest get roadside props.
    void fillWithTraffic() {
        const int start = scene->getPlayerCar()->getSplineDistance();
        const midp::array<TrackObject*>& all = scene->getAllObjects();
        for (int i = 0, n = 0; i < all.length; ++i, ++n) {
            if (all[i]->isInitialised()) continue;
            const int distance = start + (8 + 3 * n) * ONE;
            const bool oncoming = n % 2 == 1;
            if (scene->createObject(
                    oncoming ? TrackObject::TYPE_CIVILIAN_ONCOMING : TrackObject::TYPE_CIVILIAN, -1, distance,
                    oncoming ? -ONE / 3 : ONE / 3))
                continue;
            const int prop = TrackObject::TYPE_PROP_FIRST +
                             n % (TrackObject::TYPE_PROP_LAST - TrackObject::TYPE_PROP_FIRST + 1);
            scene->createObject(prop, -1, distance, oncoming ? -ONE * 7 / 4 : ONE * 7 / 4);
        }
    }

    int objects() const {
        int n = 0;
        for (int i = 0; i < scene->getAllObjects().length; ++i)
            n += scene->getAllObjects()[i]->isInitialised();
        return n;
    }

    void frame(midp::Graphics* g) {
        scene->updateAccelerometerValues(true, tilt, tilt);
        scene->update(FRAME_MS);
        if (g) scene->render3D(g);
        // A gentle weave keeps the player on the road and the steering busy.
        if (++frames % 90 == 0) tilt = -tilt;
    }

    benchrace::SampleEngine sample;
    AppEngine* engine = sample.engine;
    std::unique_ptr<SceneGame> scene;
    float tilt = 6.0f;
    int frames = 0;
    bool ok = false;
};

// The frames, timed; counters for the objects on the road and the allocations per frame.
// With VOSKET_BENCH_ALLOC_STACKS set, the call stacks of the timed frames' allocations are printed.
void runFrames(benchmark::State& state, RacingField& race, midp::Graphics* target, bool finish) {
    const bool stacks = std::getenv("VOSKET_BENCH_ALLOC_STACKS") != nullptr;
    if (stacks) benchalloc::startStacks();
    const long long before = benchalloc::allocations.load();
    long long last = before;
    int allocatingFrames = 0;
    for (auto _ : state) {
        race.frame(target);
        if (finish) glFinish();
        const long long now = benchalloc::allocations.load(std::memory_order_relaxed);
        allocatingFrames += now != last;
        last = now;
    }
    if (stacks) {
        benchalloc::stopStacks();
        benchalloc::printStacks();
    }
    state.counters["objects"] = race.objects();
    state.counters["allocs_per_frame"] = static_cast<double>(benchalloc::allocations.load() - before) /
                                         static_cast<double>(state.iterations());
    state.counters["allocating_frames"] = allocatingFrames;
    state.counters["racing"] = race.scene->getState() == SceneGame::STATE_MAIN;
}

void raceFrame(benchmark::State& state, bool recording) {
    if (!benchsupport::headlessView()->isInitialized()) {
        state.SkipWithError("no window");
        return;
    }
    std::unique_ptr<m3g::gl::Recorder> gl;
    if (recording) gl = std::make_unique<m3g::gl::Recorder>(false);
    RacingField race;
    if (!race.ok) {
        state.SkipWithError("the sample race does not reach its racing state");
        return;
    }
    auto* target = new midp::GraphicsIPhoneGLES(nullptr);
    target->_incRef();
    race.frame(target);  // the first draw uploads what it draws
    if (!recording) glFinish();
    runFrames(state, race, target, !recording);
    midp::DECREF(target);
}

void BM_RaceFrameRecordingGL(benchmark::State& state) {
    raceFrame(state, true);
}
BENCHMARK(BM_RaceFrameRecordingGL)->Unit(benchmark::kMicrosecond)->Iterations(TIMED_FRAMES);

// ---- a whole lap with the full field

constexpr int FULL_FIELD_RIVALS = 7;
constexpr int LAP_FRAME_BOUND = 9000;  // 5 minutes: only stops a lap that loses its way
constexpr int SPARK_EVERY = 30;        // frames between struck sparks
constexpr int POLICE_ON_ROAD = 2;
constexpr int POLICE_AHEAD_F = 30 * ONE;

struct LapRace {
    LapRace() {
        if (!sample.ok) return;
        // The scene's worker reads the tilt from the accelerometer, which the program opens at its
        // start: opened here too, so that its opening is not counted in a racing frame.
        midp::AccelerometerIPhone::getStaticAccelerometer();
        scene = racingSprint(engine, FULL_FIELD_RIVALS, 11);
        ok = scene != nullptr;
    }

    int count(bool (*which)(const TrackObject&)) const {
        int n = 0;
        for (int i = 0; i < scene->getAllObjects().length; ++i) {
            const TrackObject& o = *scene->getAllObjects()[i];
            n += o.isInitialised() && which(o);
        }
        return n;
    }

    // One frame: police brought back ahead of the player while fewer than two are on the road,
    // sparks at the player now and then, the weave of the steering.
    void frame(midp::Graphics* g) {
        TrackObject* player = scene->getPlayerCar();
        if (count([](const TrackObject& o) { return o.getObjectType() == TrackObject::TYPE_COP; }) <
            POLICE_ON_ROAD) {
            const int lateral = frames % 2 ? ONE / 3 : -ONE / 3;
            policeCreated +=
                scene->createObject(TrackObject::TYPE_COP, -1, player->getSplineDistance() + POLICE_AHEAD_F,
                                    lateral) != nullptr;
        }
        if (frames % SPARK_EVERY == 0) {
            scene->triggerSparks(player->getSpeedF(), player->getSplineDistance(), player->getLateralPosF());
        }
        scene->updateAccelerometerValues(true, tilt, tilt);
        scene->update(FRAME_MS);
        if (g) scene->render3D(g);
        if (++frames % 90 == 0) tilt = -tilt;
        sparks = std::max(sparks, count([](const TrackObject& o) {
                              return o.getObjectType() == TrackObject::TYPE_SPARKS;
                          }));
    }

    benchrace::SampleEngine sample;
    AppEngine* engine = sample.engine;
    std::unique_ptr<SceneGame> scene;
    float tilt = 6.0f;
    int frames = 0;
    int policeCreated = 0;
    int sparks = 0;
    bool ok = false;
};

// The lap, against the recording GL: its CPU per frame, and the allocations of its frames (their
// call stacks with VOSKET_BENCH_ALLOC_STACKS set). The benchmark's own time includes loading.
void BM_RaceLapFullField(benchmark::State& state) {
    if (!benchsupport::headlessView()->isInitialized()) {
        state.SkipWithError("no window");
        return;
    }
    m3g::gl::Recorder gl(false);
    auto* target = new midp::GraphicsIPhoneGLES(nullptr);
    target->_incRef();
    int frames = 0, allocatingFrames = 0, objects = 0, police = 0, sparks = 0, rivals = 0;
    long long allocations = 0;
    double cpuUs = 0;
    bool finished = false;
    for (auto _ : state) {
        LapRace lap;
        if (!lap.ok) {
            state.SkipWithError("the sample race does not reach its racing state");
            break;
        }
        rivals = lap.count([](const TrackObject& o) { return o.getObjectType() == TrackObject::TYPE_ENEMY; });
        lap.frame(target);  // the first draw binds the target and uploads what it draws
        const bool stacks = std::getenv("VOSKET_BENCH_ALLOC_STACKS") != nullptr;
        if (stacks) benchalloc::startStacks();
        const long long before = benchalloc::allocations.load();
        long long last = before;
        const double start = benchsupport::threadCpuMicros();
        for (int i = 0; i < LAP_FRAME_BOUND && lap.scene->getState() == SceneGame::STATE_MAIN; ++i) {
            lap.frame(target);
            // The frame that ends the race (results, the career saved) is no racing frame.
            if (lap.scene->getState() != SceneGame::STATE_MAIN) break;
            const long long now = benchalloc::allocations.load(std::memory_order_relaxed);
            allocatingFrames += now != last;
            last = now;
            ++frames;
            objects = std::max(objects, lap.count([](const TrackObject&) { return true; }));
            police = std::max(police, lap.count([](const TrackObject& o) {
                return o.getObjectType() == TrackObject::TYPE_COP;
            }));
        }
        cpuUs = benchsupport::threadCpuMicros() - start;
        allocations = last - before;
        sparks = lap.sparks;
        finished = lap.scene->getState() != SceneGame::STATE_MAIN;
        if (stacks) {
            benchalloc::stopStacks();
            benchalloc::printStacks();
        }
    }
    midp::DECREF(target);
    state.counters["frames"] = frames;
    state.counters["finished"] = finished;
    state.counters["cpu_us_per_frame"] = frames ? cpuUs / frames : 0;
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / frames : 0;
    state.counters["allocating_frames"] = allocatingFrames;
    state.counters["max_objects"] = objects;
    state.counters["rivals"] = rivals;
    state.counters["max_police"] = police;
    state.counters["max_sparks"] = sparks;
}
BENCHMARK(BM_RaceLapFullField)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RaceFrameLlvmpipe(benchmark::State& state) {
    raceFrame(state, false);
}
BENCHMARK(BM_RaceFrameLlvmpipe)->Unit(benchmark::kMicrosecond)->Iterations(TIMED_FRAMES)->UseRealTime();

}  // namespace
