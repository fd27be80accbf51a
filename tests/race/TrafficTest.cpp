// Traffic, pursuit and ambience of the race: the lane and cross traffic spawners over a loaded
// sample race, the pursuer slots, the focus phases, the rotor sounds, the lightning and the horn.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "framework/MathExt.h"
#include "framework/SignalFilter.h"
#include "m3g/Group.h"
#include "tests/race/SceneFixture.h"
#include "track/CarModel.h"
#include "track/NonUniformSpline.h"

// The traffic fields the tests set up and read.
struct SceneGameTestAccess::Traffic {
    // These accessors return pointers or references into the live scene, so a test can arm a
    // countdown and then read what a frame left of it. Members returned by value can only be read.
    static int* laneTimers(SceneGame& s) { return s.m_laneTrafficTimers; }
    static int* laneDistances(SceneGame& s) { return s.m_laneTrafficDistances; }
    static int* crossTimers(SceneGame& s) { return s.m_crossTrafficTimers; }
    static int& suppression(SceneGame& s) { return s.m_trafficSuppression; }
    static int& density(SceneGame& s) { return s.m_trafficDensity; }
    static int& crossSection(SceneGame& s) { return s.m_crossTrafficSection; }
    static bool& nearSpawnAhead(SceneGame& s) { return s.m_carNearSpawnAhead; }
    static bool& nearSpawnBehind(SceneGame& s) { return s.m_carNearSpawnBehind; }
    static int pursuerCount(SceneGame& s) { return s.m_pursuerCount; }
    static bool firstPursuit(SceneGame& s) { return s.m_firstPursuit; }
    static int flashTimer(SceneGame& s) { return s.m_flashTimer; }
    static int focusPhase(SceneGame& s) { return s.m_focusPhase; }
    static int focusHeight(SceneGame& s) { return s.m_focusHeightF; }
    static SignalFilter* policeFilter(SceneGame& s) { return s.m_policeFilter; }
    // The pointer itself is returned by reference, because the lightning test puts its own nodes
    // into these places rather than changing existing ones.
    static m3g::Node*& lightningNode(SceneGame& s, int bolt, int k) { return s.m_lightningNodes[bolt][k]; }
    static int lightningState(SceneGame& s) { return s.m_lightningState; }
    static TrackObject*& hornCar(SceneGame& s) { return s.m_hornCar; }
    static m3g::Node* healthBarNode(SceneGame& s) { return s.m_healthBarNode; }
    static int& hornSound(SceneGame& s) { return s.m_hornSound; }
};

namespace {

using S = SceneGame;
using Probe = SceneGameTestAccess::Traffic;
// This is 1.0 in 16.16 fixed point, the scale of the speeds, distances, lateral positions and
// densities below.
constexpr int ONE = 1 << 16;

// Records the rotor and horn calls: "play g id v", "loop g id n", "volume g id v", "stop g id"
// and "pose g id" with the pose kept apart. Only the race and horn groups are recorded: the
// engine sound's fades run on the fade thread and address the player car's group.
class AmbientSounds : public MediaManager {
public:
    AmbientSounds() : MediaManager(12) {}
    // The fades are ended here because this body runs before calls and poses are destroyed, while
    // the overrides can still be reached from the fade thread.
    ~AmbientSounds() override { endFades(); }
    void playMedia(int g, int id, int v) override { add("play", g, id, {v}); }
    void setLoopCount(int g, int id, int n) override { add("loop", g, id, {n}); }
    void setMediaVolume(int g, int id, int v) override { add("volume", g, id, {v}); }
    void stopMedia(int g, int id) override { add("stop", g, id, {}); }
    void setMediaPositionAndVelocity(int g, int id, float x, float y, float z, float vx, float vy,
                                     float vz) override {
        // A pose is kept only if its call was recorded, so poses[i] belongs to the i-th "pose"
        // entry as long as a test clears both vectors together.
        if (add("pose", g, id, {})) poses.push_back({x, y, z, vx, vy, vz});
    }
    std::vector<std::string> calls;
    std::vector<std::vector<float>> poses;

private:
    bool add(const char* what, int g, int id, std::vector<int> values) {
        // The return comes before the vector is touched: calls has no lock, and calls for other
        // groups may arrive from the fade thread.
        if (g != SceneGame::MEDIA_GROUP_RACE && g != SceneGame::MEDIA_GROUP_HORN) return false;
        std::string call = std::string(what) + " " + std::to_string(g) + " " + std::to_string(id);
        for (int v : values) call += " " + std::to_string(v);
        calls.push_back(call);
        return true;
    }
};

// A car the spawners made in one frame.
struct Spawn {
    // The distance and lateral position are 16.16 track coordinates. The frame is whatever number
    // the caller passes in, not something read from the object.
    int frame, type, distance, lateral, direction;
};

class TrafficTest : public SceneFixture {
protected:
    // A quick race of the type on the default sample track, loaded and started, with only the
    // player on the road.
    FadeScene& startedRace(int eventType) {
        // The shared quick race event is filled in before the scene is made and loaded. With an
        // empty opponent array and a density of 1.0, the spawner ranges apply unscaled.
        Event& event = engine().getQuickRaceEvent();
        event.m_opponentCars = midp::array<int>(0);
        event.m_trafficDensity = ONE;
        event.m_maxTraffic = 10;
        event.m_trafficFlags = 0;
        FadeScene& scene = makeFadeScene(eventType);
        loadHere(scene);
        // Seeding after the load makes the draws from here on repeatable, however many random
        // numbers the loading used up.
        engine().seedRandom(5);
        scene.stateTransition(S::STATE_START_RACE);
        // The road is cleared after the transition, so whatever loading and starting the race
        // placed is gone too and later counts begin at zero.
        clearRoad(scene);
        return scene;
    }
    // Frees every slot but the player's.
    static void clearRoad(SceneGame& scene) {
        for (int i = 0; i < scene.getAllObjects().length; ++i) {
            TrackObject* o = scene.getAllObjects()[i];
            if (o->isInitialised() && !o->isPlayerCar()) o->destroy();
        }
    }
    // The cars on the road but the player, as spawns of the frame.
    static std::vector<Spawn> spawned(SceneGame& scene, int frame) {
        // This lists the cars alive now, not just those made in this frame. A caller that wants
        // new cars must clear the road after each frame or filter out the ones it has already
        // seen.
        std::vector<Spawn> out;
        for (int i = 0; i < scene.getAllObjects().length; ++i) {
            TrackObject* o = scene.getAllObjects()[i];
            if (o->isInitialised() && !o->isPlayerCar())
                out.push_back({frame, o->getObjectType(), o->getSplineDistance(), o->getLateralPosF(),
                               o->getDirection()});
        }
        return out;
    }
    // The first node distance at which the predicate holds for the player standing there.
    static int findSpot(SceneGame& scene, bool (*wanted)(NonUniformSpline&, int)) {
        NonUniformSpline& spline = *scene.getTrackSpline();
        for (int n = 0; n < spline.getNodeCount(); ++n) {
            // Halfway along the segment, clear of the node boundaries.
            const int d = spline.getDistanceAtNode(n) + spline.getSegmentLength(n) / 2;
            if (wanted(spline, d)) return d;
        }
        // A result of -1 means that no segment qualifies. Callers assert on it before they place
        // the player, since -1 is not a usable distance.
        return -1;
    }
    static bool intersection(NonUniformSpline& spline, int d) {
        // The distance is normalised first because adding or subtracting a spawn offset can run
        // past either end of the lap. The flag belongs to a node, so it counts for the whole
        // segment that starts there.
        const int node = spline.getNodeAtDistance(spline.normaliseDistance(d));
        return (spline.getNodeFlags(node) & S::SPLINE_FLAG_INTERSECTION) != 0;
    }
    // No intersection at any of the three spawn points.
    static bool clearSpot(NonUniformSpline& spline, int d) {
        // The three points are those of the forward lane spawners, the rear lane spawner and the
        // cross traffic. With none of them on an intersection, a test sees the pacing alone.
        return !intersection(spline, d + S::TRAFFIC_AHEAD_DIST) &&
               !intersection(spline, d - S::TRAFFIC_BEHIND_DIST) &&
               !intersection(spline, d + S::LAT_TRAFFIC_AHEAD_DIST);
    }
    static bool crossSpot(NonUniformSpline& spline, int d) {
        return intersection(spline, d + S::LAT_TRAFFIC_AHEAD_DIST);
    }
    // Every lane spawner restarted from its ranges at the density.
    static void restartLanes(SceneGame& scene, int densityF) {
        // The density is set before the draws because the expected intervals, including the first
        // one after a restart, are scaled by it.
        Probe::density(scene) = densityF;
        for (int lane = 0; lane < 3; ++lane) {
            Probe::laneTimers(scene)[lane] =
                scene.setTrafficTimer(S::TRAFFIC_TIMER_MIN, S::TRAFFIC_TIMER_MAX);
            Probe::laneDistances(scene)[lane] =
                scene.setTrafficDistance(S::TRAFFIC_SPAWN_MIN_DISTANCE, S::TRAFFIC_SPAWN_MAX_DISTANCE);
        }
    }
    // Makes the ambience recorder the engine's sound manager (until the fixture's tear-down).
    AmbientSounds& recordAmbience() {
        // The recorder is a fixture member, not a local, so it is still alive in the tear-down,
        // which googletest runs before it destroys the fixture.
        EngineTestAccess::setMediaManager(engine(), &ambient);
        return ambient;
    }

    AmbientSounds ambient;
};

// ---- lane traffic

TEST_F(TrafficTest, LaneTrafficIsPacedByTimeWhenSlowAndByDistanceWhenFastWithTheSideByTheSpeed) {
    // Each case runs two minutes of spawner updates at a fixed speed and measures the gap between
    // spawns per lane. Nothing else of the scene is updated, so the player stays at d despite its
    // speed and the spawn points don't move.
    struct Case {
        const char* name;
        int speedF, densityF;
        bool ahead, behind;  // same-direction traffic spawns at the point ahead, behind
    };
    // The speeds lie on both sides of two limits: the one between time and distance pacing, and
    // the civilian speed of 3.75. 242483 is 3.7 * 65536 and 249037 is 3.8 * 65536, both rounded.
    // At exactly 3.75 the player neither catches up with same-direction traffic nor is caught by
    // it, so only oncoming cars appear.
    const Case cases[] = {
        {"2.0: by time, behind", 2 * ONE, ONE, false, true},
        {"2.0 at half density: twice as often", 2 * ONE, ONE / 2, false, true},
        {"3.7: by distance, behind", 242483, ONE, false, true},
        {"3.75: neither ahead nor behind", TrackObject::CIV_MAX_SPEED_LEFT_F, ONE, false, false},
        {"3.8: by distance, ahead", 249037, ONE, true, false},
    };
    constexpr int W = 16;
    constexpr int FRAMES = 120000 / W;  // two minutes
    FadeScene& scene = startedRace(Event::TYPE_CIRCUIT);
    NonUniformSpline& spline = *scene.getTrackSpline();
    const int d = findSpot(scene, clearSpot);
    ASSERT_GE(d, 0) << "the sample track has a stretch without intersections";
    TrackObject& player = *scene.getPlayerCar();
    player.setSplineDistance(d);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case leaves counters drawn at another density and partly run down. A
        // restart here lines the scene's counters up with the zeroed ones below, so the first
        // interval can be checked as well.
        restartLanes(scene, c.densityF);
        player.setSpeedF(c.speedF);
        const int ahead = spline.normaliseDistance(d + S::TRAFFIC_AHEAD_DIST);
        const int behind = spline.normaliseDistance(d - S::TRAFFIC_BEHIND_DIST);
        const bool byTime = c.speedF < S::TRAFFIC_TIME_PACED_SPEED_F;
        // W * 64 turns milliseconds into 16.16 seconds, slightly rounded down: 16 * 64 = 1024, or
        // 1/64. At speed 2.0 a frame therefore covers 131072 / 64 = 2048, which is 0.03125 units.
        const int movedF = MathExt::Fmul(c.speedF, W * 64);

        // Per lane: the time and the distance counted since its last spawn, and every interval.
        int sinceTime[3] = {}, sinceDistance[3] = {};
        std::vector<int> intervals[3];
        for (int frame = 0; frame < FRAMES; ++frame) {
            // The counters are copied before the update so that the one not used for pacing can be
            // shown to stand still.
            int timers[3], distances[3];
            std::copy_n(Probe::laneTimers(scene), 3, timers);
            std::copy_n(Probe::laneDistances(scene), 3, distances);
            scene.updateTrafficSpawners(W);
            bool spawnedLane[3] = {};
            for (const Spawn& s : spawned(scene, frame)) {
                int lane;
                // Oncoming cars are told apart by type. The other two lanes share a type, so the
                // spawn point decides which spawner made the car.
                if (s.type == TrackObject::TYPE_CIVILIAN_ONCOMING) {
                    lane = S::LANE_ONCOMING;
                    EXPECT_EQ(s.distance, ahead);
                    // -ONE / 5 - 1 is -13107 - 1 = -13108, so oncoming cars lie between -1.0 and
                    // just beyond -0.2. Same-direction cars lie on the positive side, from 13107
                    // to 65536.
                    EXPECT_TRUE(s.lateral >= -ONE && s.lateral <= -ONE / 5 - 1) << s.lateral;
                } else {
                    ASSERT_EQ(s.type, TrackObject::TYPE_CIVILIAN);
                    lane = s.distance == ahead ? S::LANE_AHEAD : S::LANE_BEHIND;
                    EXPECT_EQ(s.distance, lane == S::LANE_AHEAD ? ahead : behind);
                    EXPECT_TRUE(s.lateral >= ONE / 5 && s.lateral <= ONE) << s.lateral;
                }
                EXPECT_FALSE(spawnedLane[lane]) << "one car per spawner and frame";
                spawnedLane[lane] = true;
            }
            for (int lane = 0; lane < 3; ++lane) {
                // The frame is added before the spawn is looked at, so an interval includes the
                // frame in which the counter ran out.
                sinceTime[lane] += W;
                sinceDistance[lane] += movedF;
                if (spawnedLane[lane]) {
                    intervals[lane].push_back(byTime ? sinceTime[lane] : sinceDistance[lane]);
                    sinceTime[lane] = sinceDistance[lane] = 0;
                } else if (byTime) {
                    // The unused counter must keep its value exactly, otherwise a change of speed
                    // would find it partly run down. Lanes that spawned in this frame are left out
                    // of the comparison.
                    EXPECT_EQ(Probe::laneDistances(scene)[lane], distances[lane]) << "time pacing";
                } else {
                    EXPECT_EQ(Probe::laneTimers(scene)[lane], timers[lane]) << "distance pacing";
                }
            }
            // Clearing the road each frame means the next listing holds new cars only, and earlier
            // cars neither fill the slots nor stand on a spawn point.
            clearRoad(scene);
        }

        // Each interval is a fresh draw from the range, scaled by the density, reached within
        // the frame that ran it out.
        const int lo = byTime ? MathExt::Fmul(S::TRAFFIC_TIMER_MIN, c.densityF)
                              : MathExt::Fmul(S::TRAFFIC_SPAWN_MIN_DISTANCE, c.densityF);
        // Counters are looked at once a frame, so an interval can overshoot its draw by less than
        // one frame. A draw of 5000 ms in 16 ms frames ends after 313 frames, at 5008, which is
        // below 5000 + 16.
        const int hi = byTime ? MathExt::Fmul(S::TRAFFIC_TIMER_MAX, c.densityF) + W
                              : MathExt::Fmul(S::TRAFFIC_SPAWN_MAX_DISTANCE, c.densityF) + movedF;
        // The entries are in the order oncoming, ahead, behind and are indexed by lane number, so
        // they must follow the values of the LANE constants.
        const bool lanesOn[3] = {true, c.ahead, c.behind};
        for (int lane = 0; lane < 3; ++lane) {
            SCOPED_TRACE(lane);
            if (!lanesOn[lane]) {
                EXPECT_TRUE(intervals[lane].empty());
                continue;
            }
            // A minimum number of intervals keeps the range checks from passing on an almost empty
            // list. It is lower for distance pacing: at 3.7 the two minutes cover only about 433
            // units.
            EXPECT_GE(intervals[lane].size(), byTime ? 12u : 3u);
            for (int interval : intervals[lane]) {
                EXPECT_GE(interval, lo);
                EXPECT_LT(interval, hi);
            }
        }
    }
}

// The near-spawn flags are set by hand and only the spawners are updated, so the test sees how the
// flags are used and not how they are worked out.
TEST_F(TrafficTest, ACarAtASpawnPointOrAnIntersectionThereHoldsThatPointsSpawners) {
    struct Case {
        const char* name;
        bool nearAhead, nearBehind;
        int speedF;
        bool counts[3];  // oncoming, ahead, behind count down
    };
    // Oncoming and ahead cars enter at the same point, so a car there holds both. When fast, the
    // rear spawner is idle anyway, which is why "car ahead, fast" moves nothing. When slow, the
    // ahead spawner is the idle one.
    const Case cases[] = {
        {"free, slow", false, false, 2 * ONE, {true, false, true}},
        {"free, fast", false, false, 4 * ONE, {true, true, false}},
        {"car ahead, slow", true, false, 2 * ONE, {false, false, true}},
        {"car ahead, fast", true, false, 4 * ONE, {false, false, false}},
        {"car behind, slow", false, true, 2 * ONE, {true, false, false}},
        {"cars at both", true, true, 2 * ONE, {false, false, false}},
    };
    FadeScene& scene = startedRace(Event::TYPE_CIRCUIT);
    const int d = findSpot(scene, clearSpot);
    ASSERT_GE(d, 0);
    TrackObject& player = *scene.getPlayerCar();
    player.setSplineDistance(d);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Probe::nearSpawnAhead(scene) = c.nearAhead;
        Probe::nearSpawnBehind(scene) = c.nearBehind;
        player.setSpeedF(c.speedF);
        for (int lane = 0; lane < 3; ++lane) {
            // Both counters are armed because the speed decides which of them runs. The values are
            // far above what ten frames use, 160 ms or 10 * 0.0625 = 0.625 units at speed 4.0, so
            // no spawn can restart them and blur the comparison.
            Probe::laneTimers(scene)[lane] = 5000;
            Probe::laneDistances(scene)[lane] = 50 * ONE;
        }
        for (int frame = 0; frame < 10; ++frame) scene.updateTrafficSpawners(16);
        for (int lane = 0; lane < 3; ++lane) {
            const bool moved =
                Probe::laneTimers(scene)[lane] != 5000 || Probe::laneDistances(scene)[lane] != 50 * ONE;
            EXPECT_EQ(moved, c.counts[lane]) << "lane " << lane;
        }
        EXPECT_TRUE(spawned(scene, 0).empty());
    }

    // A point ahead on an intersection holds the forward spawners as a car there would.
    const int atCrossing = findSpot(scene, [](NonUniformSpline& spline, int at) {
        // findSpot takes a plain function pointer, so this lambda must not capture anything. The
        // rear point is kept off intersections to give the check below a spawner that still
        // counts.
        return intersection(spline, at + S::TRAFFIC_AHEAD_DIST) &&
               !intersection(spline, at - S::TRAFFIC_BEHIND_DIST);
    });
    ASSERT_GE(atCrossing, 0) << "the sample track has an intersection";
    player.setSplineDistance(atCrossing);
    Probe::nearSpawnAhead(scene) = Probe::nearSpawnBehind(scene) = false;
    player.setSpeedF(2 * ONE);
    // Only the timers need arming, since speed 2.0 is paced by time. The ahead lane is not checked
    // below because it is idle at this speed with or without an intersection.
    for (int lane = 0; lane < 3; ++lane) Probe::laneTimers(scene)[lane] = 5000;
    scene.updateTrafficSpawners(16);
    EXPECT_EQ(Probe::laneTimers(scene)[S::LANE_ONCOMING], 5000);
    EXPECT_EQ(Probe::laneTimers(scene)[S::LANE_BEHIND], 5000 - 16);
}

// ---- cross traffic

TEST_F(TrafficTest, CrossTrafficEntersOnlyAtAnIntersectionAndNotWhileTwoCrossingCarsLive) {
    FadeScene& scene = startedRace(Event::TYPE_CIRCUIT);
    NonUniformSpline& spline = *scene.getTrackSpline();
    const int d = findSpot(scene, crossSpot);
    ASSERT_GE(d, 0) << "the sample track has an intersection";
    TrackObject& player = *scene.getPlayerCar();
    // The player stands still with the cross traffic's spawn point on an intersection, so each
    // frame looks at the same section.
    player.setSplineDistance(d);
    player.setSpeedF(0);
    Probe::suppression(scene) = 1;  // no lane traffic in the way
    // This points at the scene's own timers, so the writes below arm the spawners and the later
    // reads see what the updates left.
    int* timers = Probe::crossTimers(scene);
    timers[S::CROSS_LEFT] = 100;
    timers[S::CROSS_RIGHT] = 300;

    // The left car enters after 100 ms, the right one after 300 ms, each across the road.
    std::vector<Spawn> cars;
    for (int frame = 1; frame <= 15; ++frame) {
        scene.updateTrafficSpawners(20);
        for (const Spawn& s : spawned(scene, frame)) {
            // The road is not cleared here, as the crossing cars must stay alive, so each is
            // listed again in every later frame. Its distance identifies it: the cars don't move
            // under spawner updates alone, and the two enter at different offsets.
            if (std::none_of(cars.begin(), cars.end(),
                             [&](const Spawn& c) { return c.distance == s.distance; }))
                cars.push_back(s);
        }
    }
    const int section = spline.getSectionAtNode(
        spline.getNodeAtDistance(spline.normaliseDistance(d + S::LAT_TRAFFIC_AHEAD_DIST)));
    EXPECT_EQ(Probe::crossSection(scene), section);
    // The expected positions are measured from the start of the intersection's section and not
    // from the player, so the cars enter at the crossing wherever in the section the player's
    // look-ahead falls.
    const int start = spline.getDistanceAtSection(section);
    ASSERT_EQ(cars.size(), 2u);
    // 100 ms in frames of 20 ms reaches exactly 0 in frame 5, so a timer fires at 0 and need not
    // go below it. In the same way 300 ms runs out in frame 15, the last one of the loop.
    EXPECT_EQ(cars[0].frame, 5);
    EXPECT_EQ(cars[0].type, TrackObject::TYPE_LATERAL_CIVILIAN);
    EXPECT_EQ(cars[0].distance, spline.normaliseDistance(start + S::INTRSECT_LEFT_SPAWN_OFFS));
    EXPECT_EQ(cars[0].lateral, -S::INTRSECT_SPAWN_LATPOS);
    EXPECT_EQ(cars[0].direction, TrackObject::DIRECTION_CROSS_270);
    EXPECT_EQ(cars[1].frame, 15);
    EXPECT_EQ(cars[1].distance, spline.normaliseDistance(start + S::INTRSECT_RIGHT_SPAWN_OFFS));
    EXPECT_EQ(cars[1].lateral, S::INTRSECT_SPAWN_LATPOS);
    EXPECT_EQ(cars[1].direction, TrackObject::DIRECTION_CROSS_90);
    EXPECT_EQ(Access::latCivCount(scene), 2);

    // With both crossing cars alive the spawners wait; one gone, they count again.
    timers[S::CROSS_LEFT] = 40;
    timers[S::CROSS_RIGHT] = 2000;
    for (int frame = 0; frame < 10; ++frame) scene.updateTrafficSpawners(20);
    EXPECT_EQ(timers[S::CROSS_LEFT], 40);
    EXPECT_EQ(timers[S::CROSS_RIGHT], 2000);
    EXPECT_EQ(Access::latCivCount(scene), 2);
    for (int i = 0; i < scene.getAllObjects().length; ++i) {
        TrackObject* o = scene.getAllObjects()[i];
        // The direction picks out the car that came from the right. Destroying it brings the
        // number of crossing cars back below two.
        if (o->isInitialised() && o->getDirection() == TrackObject::DIRECTION_CROSS_90) o->destroy();
    }
    scene.updateTrafficSpawners(20);
    EXPECT_EQ(timers[S::CROSS_RIGHT], 1980);
    // The left timer went from 40 to 20 in the frame before and reaches 0 in this one. It sends a
    // car and gets a fresh draw, which the range check below confirms.
    scene.updateTrafficSpawners(20);
    EXPECT_EQ(Access::latCivCount(scene), 2) << "the left spawner ran out and sent a car";
    EXPECT_GE(timers[S::CROSS_LEFT], S::CROSS_TRAFFIC_TIMER_MIN);
    EXPECT_LE(timers[S::CROSS_LEFT], S::CROSS_TRAFFIC_TIMER_MAX);
}

// The cases separate three outcomes for a timer of 10 ms after a 20 ms frame: it is not touched
// (10), it runs on to 10 - 20 = -10 without a restart, or it is redrawn from its range, with or
// without a car.
TEST_F(TrafficTest, CrossSpawnersCountOnlyAtIntersectionsAndRestartWhenNoCarCanCome) {
    struct Case {
        const char* name;
        bool atIntersection;
        int suppression;
        bool slotsFull;
        int left;      // the left timer after one 20 ms frame from 10 ms (-1: restarted from the range)
        int crossing;  // crossing cars after it
    };
    const Case cases[] = {
        {"no intersection ahead", false, 1, false, 10, 0},
        {"cross traffic off", true, 3, false, -10, 0},
        {"every slot taken", true, 1, true, -1, 0},
        {"a car crosses", true, 1, false, -1, 1},
    };
    FadeScene& scene = startedRace(Event::TYPE_CIRCUIT);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearRoad(scene);
        // The clear spot also keeps the cross traffic's point off intersections, which is what the
        // first case needs.
        const int d = findSpot(scene, c.atIntersection ? crossSpot : clearSpot);
        ASSERT_GE(d, 0);
        scene.getPlayerCar()->setSplineDistance(d);
        // Each case uses a non-zero value, which keeps lane traffic out of the way. Here 1 still
        // lets crossing cars in, while 3 stops them too.
        Probe::suppression(scene) = c.suppression;
        Probe::crossTimers(scene)[S::CROSS_LEFT] = 10;
        // The right timer is far from running out, so a crossing car can only come from the left
        // spawner.
        Probe::crossTimers(scene)[S::CROSS_RIGHT] = 5000;
        if (c.slotsFull) {
            // The unused slots are occupied so that no car can be made. They are freed again by
            // the clearRoad call at the start of the next case.
            for (int i = 0; i < scene.getAllObjects().length; ++i) {
                if (!scene.getAllObjects()[i]->isInitialised())
                    scene.getAllObjects()[i]->init(TrackObject::TYPE_UNUSED);
            }
        }
        scene.updateTrafficSpawners(20);
        const int left = Probe::crossTimers(scene)[S::CROSS_LEFT];
        if (c.left == -1) {
            EXPECT_GE(left, S::CROSS_TRAFFIC_TIMER_MIN);
            EXPECT_LE(left, S::CROSS_TRAFFIC_TIMER_MAX);
        } else {
            EXPECT_EQ(left, c.left);
        }
        EXPECT_EQ(Access::latCivCount(scene), c.crossing);
    }
}

// ---- pursuit

TEST_F(TrafficTest, PursuerSlotsFollowRegistrationAndStopsInAnyOrder) {
    // Ops on cars a..f: "+a" starts a pursuit, "-a" stops one. Expected slots after the script
    // ('.' free) and the cars flagged as in pursuit.
    struct Case {
        const char* script;
        const char* slots;
        const char* flagged;
    };
    // A new pursuer takes the lowest free slot: after "+a +b -a", c goes into slot 0 and gives
    // "cb..". A fifth car is flagged but gets no slot, and it does not move up when one is freed:
    // after "-b" it is f, not e, that takes b's place. Starting the same car twice uses one slot.
    const Case cases[] = {
        {"+a +b +c", "abc.", "abc"},
        {"+a +b -a", ".b..", "b"},
        {"+a +b -a +c", "cb..", "bc"},
        {"+a +b +c +d +e", "abcd", "abcde"},
        {"+a +b +c +d +e -b +f", "afcd", "acdef"},
        {"+a +b +c +d +e -e", "abcd", "abcd"},
        {"-a", "....", ""},
        {"+a -b -c", "a...", "a"},
        {"+a +a +b +c +d", "abcd", "abcd"},
        {"+d +c -d -c +b -b +a", "a...", "a"},
    };
    FadeScene& scene = makeFadeScene(Event::TYPE_CIRCUIT);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        std::map<char, TrackObject*> cars;
        for (char n = 'a'; n <= 'f'; ++n) {
            // The letters a to f stand for object slots 1 to 6 of the scene, which is shared by
            // the cases. Slot 0 is left out.
            cars[n] = scene.getAllObjects()[1 + (n - 'a')];
            // The flag is cleared by hand because a fifth pursuer such as e is flagged without
            // being in a slot, so the loop over the slots below would miss it.
            cars[n]->unsetFlags(TrackObject::FLAG_IN_PURSUIT);
        }
        // Free slots hold null, so stopPursuit is called with null as well and has to accept it.
        for (int i = 0; i < 4; ++i) scene.stopPursuit(scene.getPursuers()[i]);
        // The loop steps by single characters. Letters and spaces match neither sign and are
        // passed over, and p[1] is the car after the sign.
        for (const char* p = c.script; *p; ++p) {
            if (*p == '+') scene.startPursuit(cars[p[1]]);
            if (*p == '-') scene.stopPursuit(cars[p[1]]);
        }
        std::string slots, flagged;
        int occupied = 0;
        for (int i = 0; i < 4; ++i) {
            TrackObject* o = scene.getPursuers()[i];
            char name = '.';
            // A null slot matches no car and keeps its '.'.
            for (auto& [n, car] : cars) name = car == o ? n : name;
            slots += name;
            occupied += o != nullptr;
        }
        // The map is walked in key order, so the flagged names come out alphabetically whatever
        // the order of the script.
        for (auto& [n, car] : cars) {
            if (car->getFlags(TrackObject::FLAG_IN_PURSUIT)) flagged += n;
        }
        EXPECT_EQ(slots, c.slots);
        EXPECT_EQ(flagged, c.flagged);
        // The scene's own count must agree with the slots in use. It leaves out a pursuer that is
        // flagged but has no slot.
        EXPECT_EQ(Probe::pursuerCount(scene), occupied);
    }
}

TEST_F(TrafficTest, HostilePursuersAreShownWithFocusHealthBarAndFlashEvenWithoutASlot) {
    // The slots are filled first with cars that are not hostile, so what the cop sets off can be
    // told apart from getting a slot.
    FadeScene& scene = startedRace(Event::TYPE_COP_TAKEOUT);
    TrackObject* cop = scene.createObject(TrackObject::TYPE_COP, -1,
                                          scene.getPlayerCar()->getSplineDistance() + 10 * ONE, 0);
    ASSERT_NE(cop, nullptr);
    // Four pursuers that are not hostile take every slot; the focus is not theirs.
    for (int i = 0; i < 4; ++i) scene.startPursuit(scene.getAllObjects()[10 + i]);
    EXPECT_FALSE(Access::focusActive(scene));
    EXPECT_EQ(Probe::flashTimer(scene), 0);
    ASSERT_EQ(Probe::pursuerCount(scene), 4);

    ASSERT_NE(cop->getCarModel(), nullptr);
    // As the cop takeout's spawner dresses its police cars.
    cop->getCarModel()->addHealthbar(Probe::healthBarNode(scene));
    // The bar is hidden beforehand, so if it renders later, startPursuit has shown it.
    cop->getCarModel()->setVisibilityHealthbar(false);
    m3g::Node* bar = cop->getCarModel()->getNode(CarModel::SLOT_HEALTHBAR);
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->renderingEnabled);
    // Clearing this first makes the check for true below meaningful, whatever value the race
    // started with.
    Access::copSpawnAllowed(scene) = false;
    scene.startPursuit(cop);
    EXPECT_TRUE(cop->getFlags(TrackObject::FLAG_IN_PURSUIT));
    EXPECT_EQ(Probe::pursuerCount(scene), 4) << "the fifth pursuer has no slot";
    for (int i = 0; i < 4; ++i) EXPECT_NE(scene.getPursuers()[i], cop);
    EXPECT_TRUE(Access::focusActive(scene));
    EXPECT_EQ(Access::focusTarget(scene), cop);
    EXPECT_TRUE(bar->renderingEnabled);
    EXPECT_EQ(Probe::flashTimer(scene), S::FLASH_TIME);
    EXPECT_TRUE(Access::copSpawnAllowed(scene)) << "the first cop takeout pursuer lets the next cop in";
    EXPECT_TRUE(Probe::firstPursuit(scene));

    // A cop takeout shows its first pursuer only, even once the focus has ended.
    Access::focusActive(scene) = false;
    TrackObject* second = scene.getAllObjects()[20];
    second->setFlags(TrackObject::FLAG_HOSTILE);
    scene.startPursuit(second);
    EXPECT_FALSE(Access::focusActive(scene));
    scene.stopPursuit(cop);
    EXPECT_FALSE(cop->getFlags(TrackObject::FLAG_IN_PURSUIT));
    EXPECT_EQ(Probe::pursuerCount(scene), 4) << "stopping a car without a slot changes no slot";
}

TEST_F(TrafficTest, OutsideTheCopTakeoutEveryHostilePursuerIsFocusedWhenNoFocusRuns) {
    // On a circuit the first-pursuit mark stays unset, so it does not limit the focus as it does
    // in the cop takeout. Only a running focus keeps a new hostile pursuer from being shown.
    FadeScene& scene = makeFadeScene(Event::TYPE_CIRCUIT);
    TrackObject* a = scene.getAllObjects()[1];
    TrackObject* b = scene.getAllObjects()[2];
    TrackObject* c = scene.getAllObjects()[3];
    for (TrackObject* o : {a, b, c}) o->setFlags(TrackObject::FLAG_HOSTILE);
    scene.startPursuit(a);
    EXPECT_EQ(Access::focusTarget(scene), a);
    scene.startPursuit(b);
    EXPECT_EQ(Access::focusTarget(scene), a) << "a running focus is kept";
    Access::focusActive(scene) = false;
    scene.startPursuit(c);
    EXPECT_EQ(Access::focusTarget(scene), c);
    EXPECT_FALSE(Probe::firstPursuit(scene));
}

TEST_F(TrafficTest, AnotherAttackerAttacksOnlyWhenARegisteredPursuerTailsOrRamsTheSameTarget) {
    // The answer is true when a car in a pursuer slot, other than the asker, has the same target
    // and is tailing or ramming. After the two positive cases, each row breaks one of these
    // conditions.
    struct Case {
        const char* name;
        bool registered, sameTarget;
        short state;
        bool self;
        bool attacking;
    };
    const Case cases[] = {
        {"tailing", true, true, TrackObject::STATE_TAIL, false, true},
        {"ramming", true, true, TrackObject::STATE_RAM, false, true},
        {"cruising", true, true, TrackObject::STATE_CRUISE, false, false},
        {"another target", true, false, TrackObject::STATE_TAIL, false, false},
        {"not registered", false, true, TrackObject::STATE_TAIL, false, false},
        {"only itself", true, true, TrackObject::STATE_TAIL, true, false},
    };
    FadeScene& scene = makeFadeScene(Event::TYPE_CIRCUIT);
    TrackObject* target = scene.getAllObjects()[0];
    TrackObject* other = scene.getAllObjects()[1];
    TrackObject* self = scene.getAllObjects()[2];
    TrackObject* elsewhere = scene.getAllObjects()[3];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This takes back the registration of the previous case, which the "not registered" row
        // depends on.
        scene.stopPursuit(other);
        // In the last row the asker is the one registered pursuer, so it must not count itself as
        // another attacker.
        TrackObject* asker = c.self ? other : self;
        other->setTargetCar(c.sameTarget ? target : elsewhere);
        other->stateTransition(c.state);
        if (c.registered) scene.startPursuit(other);
        EXPECT_EQ(scene.isOtherAttackerAttacking(target, asker), c.attacking);
    }
}

// ---- the focus on a car

TEST_F(TrafficTest, AFocusRunsItsPhasesForTheirLengthsThenEnds) {
    FadeScene& scene = makeFadeScene(Event::TYPE_CIRCUIT);
    TrackObject* car = scene.getAllObjects()[1];
    struct Case {
        int kind;
        std::vector<std::pair<int, int>> changes;  // (ms, phase entered); phase -1: the focus ended
    };
    // For kind 0 the times give phases of 200, 500, 800 and 800 ms, then a last one of a single 10
    // ms update. Kind 1 leaves its first phase at the first update, so its later changes all come
    // 190 ms earlier, for example 510 instead of 700.
    const Case cases[] = {
        {0, {{200, 1}, {700, 2}, {1500, 3}, {2300, 4}, {2310, -1}}},
        {1, {{10, 1}, {510, 2}, {1310, 3}, {2110, 4}, {2120, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        scene.startFocus(car, c.kind);
        std::vector<std::pair<int, int>> changes;
        // A focus starts in phase 0, so only the changes after that are listed.
        int phase = 0;
        // The limit of 3000 ms stops the loop if a focus does not end. The missing end would then
        // show up as a difference in the list.
        for (int t = 10; t <= 3000 && Access::focusActive(scene); t += 10) {
            scene.updateFocus(10);
            // The active flag is asked first, so the end is recorded as -1 whatever phase number
            // is left behind.
            const int now = Access::focusActive(scene) ? Probe::focusPhase(scene) : -1;
            if (now != phase) changes.emplace_back(t, now);
            phase = now;
        }
        EXPECT_EQ(changes, c.changes);
        EXPECT_EQ(Access::focusTarget(scene), nullptr);
        EXPECT_EQ(Probe::focusHeight(scene), car->getCollisionYTransF() + S::ZOOM_FOCUS_YOFFSET);
    }
}

// ---- rotor ambience

TEST_F(TrafficTest, RotorSoundsStartWhenTheFilterLeavesZeroAndStopWhenItIsBackAtZero) {
    AmbientSounds& rec = recordAmbience();
    FadeScene& scene = makeFadeScene(Event::TYPE_COP_TAKEOUT);
    // Sounds recorded while the scene was made are dropped, so the first four entries below come
    // from updateAmbient.
    rec.calls.clear();
    SignalFilter& filter = *Probe::policeFilter(scene);
    // The filter approaches its target over time. 150 frames of 20 ms give it three seconds to
    // settle before the last calls are checked.
    auto run = [&](float target, int frames) {
        filter.setTargetValue(target);
        for (int i = 0; i < frames; ++i) scene.updateAmbient(20);
    };
    auto count = [&](const std::string& prefix) {
        // rfind with position 0 tests for a prefix, so "play" counts both rotors and "stop 2 120"
        // only the main one.
        return std::count_if(rec.calls.begin(), rec.calls.end(),
                             [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
    };

    // Up to 60 and held: one start of each rotor, looping, then volumes only, the tail rotor
    // 30 under the main one.
    run(60.0f, 150);
    ASSERT_GE(rec.calls.size(), 4u);
    const std::vector<std::string> start(rec.calls.begin(), rec.calls.begin() + 4);
    // The first 11 characters are "play 2 120 " without the volume, which depends on how far the
    // filter has moved in its first step.
    EXPECT_EQ(start[0].substr(0, 11), "play 2 120 ");
    EXPECT_EQ(start[1], "loop 2 120 -1");
    EXPECT_EQ(start[2].substr(0, 11), "play 2 121 ");
    EXPECT_EQ(start[3], "loop 2 121 -1");
    EXPECT_EQ(count("play"), 2);
    EXPECT_EQ(count("stop"), 0);
    EXPECT_EQ(rec.calls[rec.calls.size() - 2], "volume 2 120 60");
    EXPECT_EQ(rec.calls.back(), "volume 2 121 30");
    run(100.0f, 150);
    // The main rotor is cut from 100 to 70, while the tail rotor reaches 70 by itself as 100 - 30.
    // The offset is therefore taken from the uncut value; otherwise the tail would be at 40.
    EXPECT_EQ(rec.calls[rec.calls.size() - 2], "volume 2 120 70") << "both rotors top out at 70";
    EXPECT_EQ(rec.calls.back(), "volume 2 121 70");
    EXPECT_EQ(count("play"), 2);

    // Down to a trickle: still volumes; at 0 one stop of each; then silence.
    rec.calls.clear();
    // Setting the steady state jumps to 1.5 without the glide. The main rotor is then still above
    // zero, and the tail rotor, at 1.5 - 30, is held at volume 0 instead of being stopped.
    filter.setSteadyState(1.5f);
    run(1.5f, 3);
    EXPECT_EQ(count("stop"), 0);
    EXPECT_EQ(rec.calls.back(), "volume 2 121 0");
    run(0.0f, 150);
    EXPECT_EQ(count("stop 2 120"), 1);
    EXPECT_EQ(count("stop 2 121"), 1);
    EXPECT_EQ(count("play"), 0);
    const size_t after = rec.calls.size();
    // Once both rotors have stopped, a filter resting at zero causes no further calls, not even
    // repeated stops.
    run(0.0f, 10);
    EXPECT_EQ(rec.calls.size(), after);

    // A race without the police ambience has no rotors.
    FadeScene& plain = makeFadeScene(Event::TYPE_CIRCUIT);
    rec.calls.clear();
    for (int i = 0; i < 10; ++i) plain.updateAmbient(20);
    EXPECT_TRUE(rec.calls.empty());
}

// ---- lightning

TEST_F(TrafficTest, LightningFlashesABoltAndItsAfterImageBetweenDarkSpells) {
    FadeScene& scene = makeFadeScene(Event::TYPE_CIRCUIT);
    for (int bolt = 0; bolt < 4; ++bolt) {
        for (int k = 0; k < 2; ++k) {
            // The nodes are empty groups, since the test only looks at their rendering flags. Bolt
            // 0 starts enabled with both images, which is what the first frames are expected to
            // show.
            midp::assignRef(Probe::lightningNode(scene, bolt, k), new m3g::Group());
            Probe::lightningNode(scene, bolt, k)->setRenderingEnable(bolt == 0);
        }
    }
    // The shown nodes as "bolt.image" names, "" when the sky is dark.
    auto shown = [&] {
        // One lit node gives a three-character name such as "2.0", with the bolt at index 0 and
        // the image at index 2. The checks below rely on this layout.
        std::string s;
        for (int bolt = 0; bolt < 4; ++bolt) {
            for (int k = 0; k < 2; ++k) {
                if (Probe::lightningNode(scene, bolt, k)->renderingEnabled)
                    s += (s.empty() ? "" : " ") + std::to_string(bolt) + "." + std::to_string(k);
            }
        }
        return s;
    };
    // The fixed seed makes the choice of bolts and the dark times repeatable, so the check that
    // each bolt has flashed does not depend on luck.
    engine().seedRandom(3);
    Access::state(scene) = S::STATE_INTRO;

    // The first frames show bolt 0 whole, then the sky is dark for 500 ms in the intro.
    std::vector<std::string> first;
    for (int frame = 0; frame < 3; ++frame) {
        scene.updateLightning(10);
        first.push_back(shown());
    }
    EXPECT_EQ(first, (std::vector<std::string>{"0.0 0.1", "0.0 0.1", ""}));
    // This frame uses up the first 10 ms of the intro's dark spell.
    scene.updateLightning(10);
    EXPECT_EQ(Probe::lightningState(scene), S::LIGHTNING_DARK);

    // Spells of one state: what the sky shows and for how long (10 ms frames).
    struct Spell {
        std::string sky;
        int ms;
    };
    std::vector<Spell> spells;
    auto record = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            scene.updateLightning(10);
            const std::string sky = shown();
            // Frames with the same sky are joined into one spell. This keeps the states apart
            // because a bolt's first image, its after-image and the dark sky never look the same.
            if (!spells.empty() && spells.back().sky == sky) {
                spells.back().ms += 10;
            } else {
                spells.push_back({sky, 10});
            }
        }
    };
    // 49 frames of 10 ms take the remaining 490 of the 500 ms and stop just before the next flash.
    // The recording of the race below thus begins on a bolt's first image, as its count by threes
    // needs.
    record(49);  // the rest of the intro's dark spell
    ASSERT_EQ(spells.size(), 1u);
    EXPECT_EQ(spells[0].ms, 490);
    // The state changes before the next flash, so the dark spells that follow are drawn for the
    // race and not fixed at 500 ms as in the intro.
    Access::state(scene) = S::STATE_MAIN;
    spells.clear();
    record(6000);  // a minute of racing

    // Thirty spells are ten full rounds of image, after-image and dark, so the loop below has
    // enough to check.
    ASSERT_GE(spells.size(), 3u * 10);
    spells.pop_back();  // cut short by the end of the run
    int bolt = -1;
    std::vector<bool> boltsSeen(4);
    for (size_t i = 0; i < spells.size(); ++i) {
        const Spell& s = spells[i];
        SCOPED_TRACE(i);
        switch (i % 3) {
            case 0:  // a bolt's first image
                ASSERT_EQ(s.sky.size(), 3u);
                EXPECT_EQ(s.sky[2], '0');
                // The bolt is remembered for the next spell, whose after-image must belong to the
                // same one.
                bolt = s.sky[0] - '0';
                boltsSeen[bolt] = true;
                EXPECT_EQ(s.ms, S::LIGHTNING_FLASH_TIME);
                break;
            case 1:  // its after-image
                EXPECT_EQ(s.sky, std::to_string(bolt) + ".1");
                EXPECT_EQ(s.ms, S::LIGHTNING_FLASH_TIME);
                break;
            default:  // dark
                EXPECT_EQ(s.sky, "");
                EXPECT_GE(s.ms, 500);
                EXPECT_LE(s.ms, 3000);
                break;
        }
    }
    EXPECT_EQ(std::count(boltsSeen.begin(), boltsSeen.end(), true), 4) << "every bolt flashes in a minute";

    // Without bolts (any sky but the storm's) nothing runs.
    FadeScene& clear = makeFadeScene(Event::TYPE_CIRCUIT);
    // This scene was given no nodes, so the update must leave the state where it started.
    clear.updateLightning(10);
    EXPECT_EQ(Probe::lightningState(clear), S::LIGHTNING_START);
}

// ---- the horn

TEST_F(TrafficTest, TheHornFollowsTheHonkingCarAndIsForgottenWithIt) {
    AmbientSounds& rec = recordAmbience();
    FadeScene& scene = startedRace(Event::TYPE_CIRCUIT);
    TrackObject* car = scene.createObject(TrackObject::TYPE_CIVILIAN, -1,
                                          scene.getPlayerCar()->getSplineDistance() + 5 * ONE, ONE / 2);
    ASSERT_NE(car, nullptr);
    car->updateWorldPos();
    // Moving the car one unit between two position updates makes its current and previous world
    // positions differ. Without the move, the expected velocity would be zero in both cases.
    car->setLocation(car->getSplineDistance() + ONE, ONE / 2);
    car->updateWorldPos();
    Probe::hornCar(scene) = car;
    Probe::hornSound(scene) = 143;

    struct Case {
        int w;
        // For a 20 ms frame the scale is 2500 / 20 = 125, which is 2.5 times units per second:
        // half a unit moved on an axis gives 62.5. A frame of 0 ms must give zero velocity, not a
        // division by zero.
        float velocityScale;  // velocity per unit moved
    };
    for (const Case& c : {Case{20, 2500.0f / 20}, Case{0, 0.0f}}) {
        SCOPED_TRACE(c.w);
        rec.calls.clear();
        // The poses are cleared along with the calls, so poses[0] below is the one from this case.
        rec.poses.clear();
        scene.updateHornSound(c.w);
        ASSERT_EQ(rec.calls, (std::vector<std::string>{"pose 10 143"}));
        const std::vector<float>& pose = rec.poses[0];
        const float moved[3] = {static_cast<float>(car->getWorldXF() - car->getPrevWorldXF()),
                                static_cast<float>(car->getWorldYF() - car->getPrevWorldYF()),
                                static_cast<float>(car->getWorldZF() - car->getPrevWorldZF())};
        EXPECT_FLOAT_EQ(pose[0], car->getWorldXF() / 65536.0f);
        EXPECT_FLOAT_EQ(pose[2], car->getWorldZF() / 65536.0f);
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(pose[3 + axis], moved[axis] / 65536.0f * c.velocityScale, 1e-3f);
    }

    // The scene still points to the car after it is destroyed. The next update has to notice that,
    // make no sound call and drop the pointer, since the slot can later hold another object.
    car->destroy();
    rec.calls.clear();
    scene.updateHornSound(20);
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_EQ(Probe::hornCar(scene), nullptr);
}

}  // namespace
