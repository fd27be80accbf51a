// Race set-up over a sample race loaded on the test's thread: the grid, object creation and its
// refusals, the busted scene's police, the release of an object's assets and a retry.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/ResourceManager.h"
#include "m3g/Group.h"
#include "m3g/World.h"
#include "race/SceneGame.h"
#include "tests/race/LoadingFixture.h"
#include "track/CarModel.h"
#include "track/NonUniformSpline.h"
#include "track/TrackObject.h"

// Reaches the scene's set-up state for the tests.
struct SceneGameTestAccess::Setup {
    static int trafficSuppression(const SceneGame& s) { return s.m_trafficSuppression; }
    static int introCameraAnim(const SceneGame& s) { return s.m_introCameraAnim; }
    static const midp::array<TrackObject*>& raceOrder(const SceneGame& s) { return s.m_raceOrder; }
    // Writes the limit straight into the scene, so a test can reach it with two cars or lift it
    // out of the way.
    static void setCivilianLimit(SceneGame& s, int limit) { s.m_civilianLimit = limit; }
    static int civCount(const SceneGame& s) { return s.m_civCount; }
    static int latCivCount(const SceneGame& s) { return s.m_latCivCount; }
    static int copsInPlay(const SceneGame& s) { return s.m_copsInPlay; }
    static m3g::World* world(const SceneGame& s) { return s.m_world; }
    static TrackObject* chasedownTarget(const SceneGame& s) { return s.m_chasedownTarget; }
    static int eventTimer(const SceneGame& s) { return s.m_eventTimer; }
    static void setCameraOverrideDistance(SceneGame& s, int d) { s.m_cameraOverrideDistance = d; }
};

namespace {

using Probe = SceneGameTestAccess::Setup;
// 1.0 in 16.16 fixed point. Distances, lateral positions, skills and damage below are written as
// multiples of it, so ONE / 5 is 13107, just under 0.2.
constexpr int ONE = 1 << 16;

// Each test picks a track by flag with trackWith, loads a quick race on it with race, and then
// calls the scene's set-up methods itself. Nothing stands on the grid until createTrackObjects or
// a transition to STATE_START_RACE has run.
class RaceSetupTest : public LoadingFixture {
protected:
    void SetUp() override {
        LoadingFixture::SetUp();
        // A fatal assertion in the base class returns only from the base's SetUp, so the failure
        // has to be checked here before the engine is used.
        if (HasFatalFailure()) return;
        // A new career that drives car 0.
        engine().resetRMSGameData();
        engine().rmsSetActiveCarIndex(0);
    }

    // The first sample track whose flags have the bit.
    int trackWith(int flag) {
        // Takes the lowest track index with any bit of the flag set, so the choice stays the same
        // as long as the sample tracks do.
        for (int t = 0; t < engine().getNumTracks(); ++t) {
            if (engine().getTrackFlags(t) & flag) return t;
        }
        // This failure is not fatal: the test is marked as failed but goes on with track 0,
        // because a function that returns a value cannot use ASSERT.
        ADD_FAILURE() << "no sample track with flag " << flag;
        return 0;
    }

    // A quick race of the type on the track against the cars (skills 0.2 to 0.8), loaded.
    SceneGame& race(int type, int track, std::vector<int> cars, int trafficDensity = 0) {
        // This is a reference to the engine's own event, so the writes below change the race that
        // is about to be loaded. The event outlives a single race, and a test may call this
        // several times, so the fields a test depends on are set afresh on each call.
        Event& e = engine().getQuickRaceEvent();
        // The three opponent arrays run in parallel: entry i of each describes the same rival, so
        // they must have the same length. An empty list gives arrays of length 0 and a race
        // without rivals.
        const int n = static_cast<int>(cars.size());
        e.m_opponentCars = midp::array<int>(n);
        e.m_opponentColors = midp::array<int>(n);
        e.m_opponentSpoilers = midp::array<int>(n);
        for (int i = 0; i < n; ++i) {
            e.m_opponentCars[i] = cars[i];
            e.m_opponentColors[i] = -1;
            e.m_opponentSpoilers[i] = -1;
        }
        // The skills become 13107 and 52428. The grid test repeats these same expressions to work
        // out the difficulties it expects, so a change here must be made there too.
        e.m_rivalSkillMin = ONE / 5;
        e.m_rivalSkillMax = ONE * 4 / 5;
        e.m_trafficDensity = trafficDensity;
        e.m_maxTraffic = 4;
        e.m_trafficFlags = 0;
        e.m_timeLimit = 90;
        // The track is chosen before the scene is made and loaded, since the resource ids used
        // below are asked of the engine for its current track.
        engine().loadTrack(track);
        SceneGame& scene = makeScene(type);
        loadHere(scene);
        // Loads the track only when loadHere has not left a track group in the scene, so a track
        // is not loaded twice.
        if (!scene.getTrackGroup())
            scene.loadTrack(engine().getTrackDataResID(), engine().getTrackEnvironmentResID());
        return scene;
    }

    // Runs over the whole slot array, including slots that hold no live object, so a predicate
    // that cares must test isInitialised itself.
    static int count(const SceneGame& scene, const std::function<bool(const TrackObject&)>& pred) {
        int n = 0;
        for (int i = 0; i < scene.getAllObjects().length; ++i) n += pred(*scene.getAllObjects()[i]) ? 1 : 0;
        return n;
    }
};

// Grid places, difficulties spread over the list's order and shuffled over the places, and a
// race order of exactly the racers present (the player alone when there are no rivals).
TEST_F(RaceSetupTest, TheGridPlacesEachRivalWithTheDifficultyOfItsPlaceInTheList) {
    // pointToPoint picks the kind of track and, through it, the start distance and lap count that
    // are expected.
    struct Case {
        int opponents;
        int type;
        bool pointToPoint;
    };
    // The counts cover different grid shapes: three rivals still fit beside the player, five and
    // seven need a second row, and one rival takes the special path for its difficulty.
    const Case cases[] = {
        {1, Event::TYPE_CIRCUIT, false},   {3, Event::TYPE_CIRCUIT, false},
        {7, Event::TYPE_CIRCUIT, false},   {5, Event::TYPE_SPRINT, true},
        {1, Event::TYPE_CHASEDOWN, false}, {1, Event::TYPE_HWY_BATTLE, false},
        {0, Event::TYPE_CIRCUIT, true},  // the player alone: a race order of one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.opponents) + " opponents, type " + std::to_string(c.type));
        std::vector<int> cars;
        // The car indices are 0 to opponents - 1, so a rival's car number is also its position in
        // the list. The difficulty check below depends on that.
        for (int i = 0; i < c.opponents; ++i) cars.push_back(i);
        SceneGame& scene = race(c.type,
                                trackWith(c.pointToPoint ? AppEngine::TRACK_FLAG_POINT_TO_POINT
                                                         : AppEngine::TRACK_FLAG_COUNT_LAPS),
                                cars);
        scene.createTrackObjects();
        const NonUniformSpline& spline = *scene.getTrackSpline();
        ASSERT_GT(spline.getMaxDistance(), 0);
        const int start = scene.getStartDistance();
        // A point-to-point grid stands behind its start line, however far along the spline that is.
        if (c.pointToPoint) {
            // More than 2.0 leaves room for both rows of the grid, at start - 1.0 and start - 2.0,
            // without wrapping past the beginning of the spline.
            EXPECT_GT(start, 2 * ONE);
        } else {
            EXPECT_EQ(start, 0);
        }

        TrackObject* player = scene.getPlayerCar();
        ASSERT_NE(player, nullptr);
        // On a lap track start is 0, so start - ONE is negative. The expected value goes through
        // normaliseDistance for that reason, as do the rivals' distances below.
        EXPECT_EQ(player->getSplineDistance(), spline.normaliseDistance(start - ONE));
        EXPECT_EQ(player->getLateralPosF(), SceneGame::GRID_PLAYER_LATERAL_F);
        // On a lap track the grid lies before distance 0 and the count begins at -1; on a
        // point-to-point track it begins at 0.
        EXPECT_EQ(player->getNumLapsCompleted(), c.pointToPoint ? 0 : -1);

        // The places the rivals may take, as pairs of distance and lateral position. Which rival
        // gets which place is random, so each one found is looked up here and not compared with a
        // fixed place.
        std::set<std::pair<int, int>> places;
        for (int i = 0; i < c.opponents; ++i) {
            // Rivals 0 to 2 share the player's row, 1.0 behind the start, and rivals 3 to 6 stand
            // at 2.0: for i = 3, (3 + 1) / 4 + 1 is 2.
            int distance = start - ONE * ((i + 1) / 4 + 1);
            // The lane runs 2, 3, 0 for the first row, which leaves lane 1 free there, then 1, 2,
            // 3, 0 for the second. Seven rivals therefore have seven different places.
            int lateral = SceneGame::GRID_LANE_FIRST_F - SceneGame::GRID_LANE_STEP_F * ((i + 2) % 4);
            if (c.type == Event::TYPE_CHASEDOWN) distance -= 10 * ONE;
            if (c.type == Event::TYPE_HWY_BATTLE) lateral = SceneGame::GRID_LANE_FIRST_F;
            places.insert({spline.normaliseDistance(distance), lateral});
        }
        // The skill range of 0.6 is split into equal steps between neighbours in the list: three
        // rivals give 39321 / 2 = 19660. The condition also avoids a division by zero with one
        // rival.
        const int step = c.opponents > 1 ? (ONE * 3 / 5) / (c.opponents - 1) : 0;
        int rivals = 0;
        for (int i = 0; i < scene.getAllObjects().length; ++i) {
            const TrackObject& o = *scene.getAllObjects()[i];
            if (o.getObjectType() != TrackObject::TYPE_ENEMY) continue;
            ++rivals;
            const int j = o.getAppearance();
            // A lone rival gets the highest skill, not the lowest. With three rivals, car 2 is
            // expected at 13107 + 2 * 19660 = 52427.
            const int expected = c.opponents == 1 ? ONE * 4 / 5 : ONE / 5 + j * step;
            // The tolerance absorbs integer rounding. With seven rivals the step is 6553, and six
            // steps add up to 39318 where the full range is 39321.
            EXPECT_NEAR(o.getDifficulty(), expected, c.opponents) << "car " << j;
            EXPECT_EQ(places.count({o.getSplineDistance(), o.getLateralPosF()}), 1u) << "car " << j;
            // A place is struck off once it is taken, so a second rival standing on the same spot
            // fails the count above.
            places.erase({o.getSplineDistance(), o.getLateralPosF()});
            ASSERT_NE(o.getCarModel(), nullptr);
            EXPECT_EQ(o.getCarModel()->getCarIndex(), j);
            EXPECT_EQ(o.getNumLapsCompleted(), c.pointToPoint ? 0 : -1);
        }
        EXPECT_EQ(rivals, c.opponents);

        const midp::array<TrackObject*>& order = Probe::raceOrder(scene);
        ASSERT_EQ(order.length, c.opponents + 1);
        // The set drops duplicates, so its size matches the array's length only if no racer is
        // entered twice. A null entry would be counted too, which is why the last loop tests the
        // pointer before isRacer.
        std::set<TrackObject*> racers;
        for (int i = 0; i < order.length; ++i) racers.insert(order[i]);
        EXPECT_EQ(racers.size(), static_cast<size_t>(c.opponents + 1));
        EXPECT_TRUE(racers.count(player));
        for (TrackObject* r : racers) EXPECT_TRUE(r && r->isRacer());
    }
}

// The draw of the grid places differs between seeds: the strongest rival is not always in the
// same place.
TEST_F(RaceSetupTest, TheDifficultiesAreShuffledOverTheGrid) {
    SceneGame& scene = race(Event::TYPE_CIRCUIT, trackWith(AppEngine::TRACK_FLAG_COUNT_LAPS), {0, 1, 2});
    std::set<int> strongestPlaces;
    // The same loaded scene is set up again for each seed, so the test relies on
    // createTrackObjects building the grid anew on every call. The seeds are fixed, which makes
    // the outcome repeatable.
    for (int seed = 1; seed <= 12; ++seed) {
        engine().seedRandom(seed);
        scene.createTrackObjects();
        for (int i = 0; i < scene.getAllObjects().length; ++i) {
            const TrackObject& o = *scene.getAllObjects()[i];
            // Car 2 is last in the list and so has the highest difficulty. Three rivals share one
            // row in different lanes, so the lateral position alone tells their places apart.
            if (o.getObjectType() == TrackObject::TYPE_ENEMY && o.getAppearance() == 2)
                strongestPlaces.insert(o.getLateralPosF());
        }
    }
    EXPECT_GT(strongestPlaces.size(), 1u);
}

// Every refusal leaves the slots and the scene's counts as they were.
TEST_F(RaceSetupTest, CreateObjectRefusesWithoutTakingASlotOrACount) {
    // A case brings the scene to the edge of one limit with fill, and the loop below then asks for
    // one more object of the given type, which must be refused.
    struct Case {
        const char* name;
        int eventType;
        // Fills what the refusal needs; then the type is asked for once more.
        std::function<void(SceneGame&)> fill;
        int type;
    };
    // Returns a function that creates n objects of the type, 2.0 apart from distance 10.0 on. The
    // assertion inside ends only that function, so the loop over the cases has to look for the
    // failure.
    const auto fillWith = [](int type, int n) {
        return [type, n](SceneGame& s) {
            for (int i = 0; i < n; ++i)
                ASSERT_NE(s.createObject(type, -1, (10 + 2 * i) * ONE, 0), nullptr) << i;
        };
    };
    const Case cases[] = {
        {"civilian limit", Event::TYPE_CIRCUIT,
         [&](SceneGame& s) {
             // One car in each direction reaches the limit of 2, so the refusal also shows that
             // oncoming cars count towards the same limit.
             Probe::setCivilianLimit(s, 2);
             fillWith(TrackObject::TYPE_CIVILIAN, 1)(s);
             fillWith(TrackObject::TYPE_CIVILIAN_ONCOMING, 1)(s);
         },
         TrackObject::TYPE_CIVILIAN},
        {"cross traffic", Event::TYPE_CIRCUIT, fillWith(TrackObject::TYPE_LATERAL_CIVILIAN, 2),
         TrackObject::TYPE_LATERAL_CIVILIAN},
        {"full slots", Event::TYPE_CIRCUIT,
         [](SceneGame& s) {
             // The loop ends only because each prop takes a slot. A prop type that could be
             // refused while slots remain would make it run forever.
             while (s.getFreeObjectIDX() != -1)
                 s.createObject(TrackObject::TYPE_PROP_FIRST, -1, 20 * ONE, ONE);
         },
         TrackObject::TYPE_PROP_FIRST},
        {"no free traffic model", Event::TYPE_CIRCUIT,
         [](SceneGame& s) {
             // With the limit far above the number of cars made, the empty pool is what refuses
             // the next car. Parked cars serve to empty it because they take their models from the
             // same pool as moving traffic.
             Probe::setCivilianLimit(s, 40);
             ASSERT_GT(s.getTrafficPool().size(), 0);
             for (int i = 0; i < s.getTrafficPool().size(); ++i)
                 ASSERT_NE(s.createObject(TrackObject::TYPE_CIVILIAN_PARKED, -1, 30 * ONE, ONE), nullptr);
         },
         TrackObject::TYPE_CIVILIAN},
        {"no free police model", Event::TYPE_COP_TAKEOUT,
         [](SceneGame& s) {
             // The size of the police pool is not assumed: cars are created until one is refused,
             // and 40 only bounds the loop. At least two must succeed, or the refusal would say
             // nothing about a used-up pool.
             int cops = 0;
             while (cops < 40 && s.createObject(TrackObject::TYPE_COP, -1, (10 + cops) * ONE, 0)) ++cops;
             EXPECT_GE(cops, 2);
         },
         TrackObject::TYPE_COP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneGame& scene = race(c.eventType, trackWith(AppEngine::TRACK_FLAG_COUNT_LAPS), {0});
        scene.createTrackObjects();
        // Raised before fill runs, so that the civilian limit does not step in ahead of the
        // refusal under test. The first case lowers it again in its own fill.
        Probe::setCivilianLimit(scene, 40);
        c.fill(scene);
        // Without a completed fill, the creation below could succeed for the wrong reason, so the
        // test stops here.
        if (HasFatalFailure()) return;
        // The state is read after fill and just before the refused call, so that any difference
        // found afterwards comes from that call alone.
        const int free = scene.getFreeObjectIDX();
        const int used = count(scene, [](const TrackObject& o) { return o.isInitialised(); });
        const int civ = Probe::civCount(scene), lat = Probe::latCivCount(scene),
                  cops = Probe::copsInPlay(scene);
        EXPECT_EQ(scene.createObject(c.type, -1, 40 * ONE, 0), nullptr);
        EXPECT_EQ(scene.getFreeObjectIDX(), free);
        // The first free index alone could stay the same if a later slot were taken, so the live
        // objects are counted as well.
        EXPECT_EQ(count(scene, [](const TrackObject& o) { return o.isInitialised(); }), used);
        EXPECT_EQ(Probe::civCount(scene), civ);
        EXPECT_EQ(Probe::latCivCount(scene), lat);
        EXPECT_EQ(Probe::copsInPlay(scene), cops);
    }
}

// A prop's nodes and a traffic car's model are in the world while the object lives; destroy
// takes them out and gives the model back to its pool.
TEST_F(RaceSetupTest, DestroyTakesTheAssetsOutOfTheWorld) {
    SceneGame& scene = race(Event::TYPE_CIRCUIT, trackWith(AppEngine::TRACK_FLAG_COUNT_LAPS), {0});
    scene.createTrackObjects();
    m3g::World* world = Probe::world(scene);
    ASSERT_NE(world, nullptr);

    TrackObject* prop = scene.createObject(TrackObject::TYPE_PROP_FIRST, -1, 8 * ONE, ONE);
    ASSERT_NE(prop, nullptr);
    // Node 0 is the outer group, the one attached to the world, and node 1 is its child. Taking
    // out the outer node therefore removes both.
    ASSERT_EQ(prop->getNodes().length, 2);
    m3g::Node* outer = prop->getNodes()[0];
    EXPECT_EQ(outer->getParent(), world);
    EXPECT_EQ(static_cast<m3g::Group*>(outer)->getChild(0), prop->getNodes()[1]);
    // The extra reference keeps the node alive through destroy, so that its parent can still be
    // read afterwards. Without it the next check might touch a deleted node.
    outer->_incRef();
    prop->destroy();
    EXPECT_EQ(outer->getParent(), nullptr);
    EXPECT_EQ(prop->getNodes().length, 0);
    // Gives back the reference taken above. _decRef reports when it was the last one, and the
    // caller then has to delete the node.
    if (outer->_decRef()) delete outer;

    TrackObject* car = scene.createObject(TrackObject::TYPE_CIVILIAN_PARKED, -1, 8 * ONE, ONE);
    ASSERT_NE(car, nullptr);
    // Kept in a local because destroy clears the car's own pointer. The model belongs to the pool
    // and outlives the car, so it can be examined afterwards.
    CarModel* model = car->getCarModel();
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->isActive());
    EXPECT_EQ(model->getRenderGroup()->getParent(), world);
    car->destroy();
    EXPECT_FALSE(model->isActive());
    EXPECT_EQ(model->getRenderGroup()->getParent(), nullptr);
    EXPECT_EQ(car->getCarModel(), nullptr);
}

// The busted scene's two police cars stand across the road ahead of the stopped player; with no
// room for them the scene goes on without them.
TEST_F(RaceSetupTest, TheBustedScenePutsTwoPoliceCarsAcrossTheRoad) {
    SceneGame& scene = race(Event::TYPE_COP_TAKEOUT, trackWith(AppEngine::TRACK_FLAG_COUNT_LAPS), {});
    scene.createTrackObjects();
    TrackObject* player = scene.getPlayerCar();
    ASSERT_NE(player, nullptr);
    // Moves the player off the centre line first, so that the check for 0 below proves that the
    // set-up put it back.
    player->setLateralPosF(ONE / 2);
    scene.setupWantedFailureCars();
    EXPECT_EQ(player->getLateralPosF(), 0);
    std::vector<const TrackObject*> cops;
    for (int i = 0; i < scene.getAllObjects().length; ++i) {
        if (scene.getAllObjects()[i]->getObjectType() == TrackObject::TYPE_COP)
            cops.push_back(scene.getAllObjects()[i]);
    }
    // The checks below tell the two cars apart by their order in the slot array, so they also fix
    // the order in which the cars are placed.
    ASSERT_EQ(cops.size(), 2u);
    const NonUniformSpline& spline = *scene.getTrackSpline();
    const int d = player->getSplineDistance();
    // In 16.16, 340787 is 5.2 ahead of the player and 5 * ONE - 1 is a hair under 5.0. The lateral
    // positions are 0.35 to either side of the centre.
    EXPECT_EQ(cops[0]->getSplineDistance(), spline.normaliseDistance(d + 340787));
    EXPECT_EQ(cops[1]->getSplineDistance(), spline.normaliseDistance(d + 5 * ONE - 1));
    EXPECT_EQ(cops[0]->getLateralPosF(), -22938);
    EXPECT_EQ(cops[1]->getLateralPosF(), 22938);
    EXPECT_EQ(cops[0]->getObjectYaw(), -51472);
    EXPECT_EQ(cops[1]->getObjectYaw(), 102944);
    for (const TrackObject* cop : cops) {
        EXPECT_EQ(cop->getDirection(), TrackObject::DIRECTION_FIXED_YAW);
        EXPECT_TRUE(cop->isVisible());
    }

    // Both police cars go first and props then fill every free slot, so the second call finds no
    // room. It must return without a crash and leave no police car behind.
    for (const TrackObject* cop : cops) const_cast<TrackObject*>(cop)->destroy();
    while (scene.getFreeObjectIDX() != -1)
        scene.createObject(TrackObject::TYPE_PROP_FIRST, -1, 20 * ONE, ONE);
    scene.setupWantedFailureCars();
    EXPECT_EQ(count(scene, [](const TrackObject& o) { return o.getObjectType() == TrackObject::TYPE_COP; }),
              0);
}

// Writes bits 0 to 30 as text, lowest bit first, so that two snapshots can be compared as strings.
// Bit 31 is left out because it is the sign bit of an int.
std::string flags(const TrackObject& o) {
    std::string bits;
    for (int b = 0; b < 31; ++b) bits += o.getFlags(1 << b) ? '1' : '0';
    return bits;
}

// Props come back each time their section comes into view; a car placed on the track comes once,
// and once gone it stays gone.
TEST_F(RaceSetupTest, TheWindowRecreatesPropsButNotPlacedCars) {
    int track = -1;
    // The sample track is found by the name of its data file. Each candidate has to be loaded
    // first, because the resource id is that of the engine's current track.
    for (int t = 0; t < engine().getNumTracks() && track == -1; ++t) {
        engine().loadTrack(t);
        const char* name = ResourceManager::getFileName(engine().getTrackDataResID());
        if (name && std::string(name).find("coptakeout") != std::string::npos) track = t;
    }
    ASSERT_NE(track, -1);
    SceneGame& scene = race(Event::TYPE_CIRCUIT, track, {});
    scene.stateTransition(SceneGame::STATE_START_RACE);
    TrackObject* player = scene.getPlayerCar();
    ASSERT_NE(player, nullptr);

    // How often an object of each placed index has appeared.
    std::vector<int> appearances(scene.getPlacedObjectCount());
    // The objects seen at the previous look. Only a step from absent to present counts, so a prop
    // in view for three looks in a row scores 1, and 2 once it has gone and come back.
    std::set<int> present;
    const auto look = [&] {
        std::set<int> now;
        for (int i = 0; i < scene.getAllObjects().length; ++i) {
            const TrackObject& o = *scene.getAllObjects()[i];
            // A negative reference id marks an object that did not come from the track's list,
            // such as the player. It must be skipped, since the id is used as an index into
            // appearances.
            if (o.isInitialised() && o.getObjectRefId() >= 0) now.insert(o.getObjectRefId());
        }
        for (int ref : now) appearances[ref] += present.count(ref) ? 0 : 1;
        present = now;
    };
    // Moves the player in steps of 5.0 and refreshes the window by hand. No frame is simulated, so
    // nothing else drives, crashes or removes an object during the lap.
    const auto driveLap = [&] {
        const int length = scene.getTrackSpline()->getMaxDistance();
        for (int d = 0; d < length; d += 5 * ONE) {
            player->setLocation(d, 0);
            scene.updateTrackVisibility();
            look();
        }
    };
    // Counts what the start itself put on the road. Otherwise those objects would be taken for new
    // arrivals in the first lap.
    look();
    driveLap();
    // The loop runs to the end of the list, so with several placed cars the last one is used.
    int placedCar = -1;
    for (int i = 0; i < scene.getPlacedObjectCount(); ++i) {
        if (engine().getObjectFlags(scene.getPlacedObjectKind(i)) & SceneGame::OBJECT_FLAG_PLACED_CAR)
            placedCar = i;
    }
    ASSERT_NE(placedCar, -1);
    ASSERT_EQ(appearances[placedCar], 1);
    // The placed car leaves the road (wrecked or left behind).
    for (int i = 0; i < scene.getAllObjects().length; ++i) {
        if (scene.getAllObjects()[i]->getObjectRefId() == placedCar) scene.getAllObjects()[i]->destroy();
    }
    // Two more laps make three in all, which is where the minimum of 3 for each prop below comes
    // from, while the placed car must stay at 1.
    driveLap();
    driveLap();
    EXPECT_EQ(appearances[placedCar], 1);
    int props = 0;
    for (int i = 0; i < scene.getPlacedObjectCount(); ++i) {
        const int kind = scene.getPlacedObjectKind(i);
        if (kind < TrackObject::TYPE_PROP_FIRST || kind > TrackObject::TYPE_PROP_LAST) continue;
        ++props;
        EXPECT_GE(appearances[i], 3) << "prop " << i;  // once a lap at least
    }
    // Guards against a track without props, on which the loop above would pass without checking
    // anything.
    EXPECT_GT(props, 0);
}

// What a start leaves behind, to compare two starts.
std::vector<std::string> snapshot(const SceneGame& scene) {
    // Holds one line for each live object, starting with its slot index, and a last line for the
    // scene. Two starts are equal only if the same objects also stand in the same slots.
    std::vector<std::string> out;
    for (int i = 0; i < scene.getAllObjects().length; ++i) {
        const TrackObject& o = *scene.getAllObjects()[i];
        if (!o.isInitialised()) continue;
        out.push_back(std::to_string(i) + ": type " + std::to_string(o.getObjectType()) + " car " +
                      std::to_string(o.getAppearance()) + " at " + std::to_string(o.getSplineDistance()) +
                      "/" + std::to_string(o.getLateralPosF()) + " flags " + flags(o) + " difficulty " +
                      std::to_string(o.getDifficulty()) + " laps " + std::to_string(o.getNumLapsCompleted()) +
                      " speed " + std::to_string(o.getSpeedF()) + " health " +
                      std::to_string(o.getHealthPercentageF()) + " ref " +
                      std::to_string(o.getObjectRefId()));
    }
    out.push_back("state " + std::to_string(scene.getState()) + " result " +
                  std::to_string(scene.getRaceResult()) + " menu " + std::to_string(scene.getMenuState()) +
                  " timer " + std::to_string(Probe::eventTimer(scene)) + " suppression " +
                  std::to_string(Probe::trafficSuppression(scene)) + " intro " +
                  std::to_string(Probe::introCameraAnim(scene)));
    return out;
}

// A retry starts the race again in the same scene exactly as the first start did.
TEST_F(RaceSetupTest, ARetryStartsLikeTheFirstStart) {
    SceneGame& scene =
        race(Event::TYPE_CHASEDOWN, trackWith(AppEngine::TRACK_FLAG_COUNT_LAPS), {0, 1, 2}, ONE);
    // The same seed is set before both starts, because the difficulties are shuffled at random.
    // Without it the snapshots could differ even when the retry resets everything.
    engine().seedRandom(11);
    scene.stateTransition(SceneGame::STATE_START_RACE);
    const std::vector<std::string> first = snapshot(scene);
    EXPECT_EQ(scene.getState(), SceneGame::STATE_INTRO);
    ASSERT_NE(Probe::chasedownTarget(scene), nullptr);
    EXPECT_FALSE(Probe::chasedownTarget(scene)->isVisible());

    // The race runs on: cars moved and damaged, traffic on the road, the state elsewhere.
    for (int i = 0; i < scene.getAllObjects().length; ++i) {
        // Changes what the snapshot records, namely distance, lateral position, health and laps,
        // so that anything the retry fails to reset shows up as a difference.
        TrackObject& o = *scene.getAllObjects()[i];
        if (!o.isInitialised()) continue;
        o.setLocation(o.getSplineDistance() + 7 * ONE, ONE / 3);
        o.inflictDamage(30 * ONE);
        o.incNumLapsCompleted();
    }
    // Adds an object that the first start did not have. If it survived the retry, the second
    // snapshot would contain an extra line.
    scene.createObject(TrackObject::TYPE_CIVILIAN, -1, 12 * ONE, 0);
    scene.stateTransition(SceneGame::STATE_LOST);
    // The end shot holds the camera half a lap on.
    Probe::setCameraOverrideDistance(scene, scene.getTrackSpline()->getMaxDistance() / 2);

    engine().seedRandom(11);
    scene.stateTransition(SceneGame::STATE_START_RACE);
    EXPECT_EQ(snapshot(scene), first);
}

}  // namespace
