// Collisions over a sample race loaded on the test's thread: contact kinds, responses, separation,
// visuals, damage and sounds of two objects; pairs held over frames; a crowded frame; the props'
// boxes; sparks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/AnimPlayer3D.h"
#include "framework/MathExt.h"
#include "m3g/Node.h"
#include "tests/race/SceneFixture.h"
#include "track/NonUniformSpline.h"

// Reaches the collision state of the scene.
struct SceneGameTestAccess::Collisions {
    // The track order as the driving step keeps it: all slots by spline distance, behind first.
    static void orderByDistance(SceneGame& s) {
        s.m_trackOrder = midp::array<TrackObject*>(SceneGame::MAX_TRACK_OBJECTS);
        for (int i = 0; i < s.m_trackOrder.length; ++i) s.m_trackOrder[i] = s.m_allObjects[i];
        std::stable_sort(s.m_trackOrder.elements(), s.m_trackOrder.elements() + s.m_trackOrder.length,
                         [](const TrackObject* a, const TrackObject* b) {
                             return a->getSplineDistance() < b->getSplineDistance();
                         });
    }
    // The rows of this frame's table up to its end: (first id, second id, kind).
    static std::vector<std::vector<int>> currentPairs(const SceneGame& s) {
        std::vector<std::vector<int>> rows;
        for (int i = 0; i < s.m_currentPairs.length && s.m_currentPairs[i][0] >= 0; ++i)
            rows.push_back({s.m_currentPairs[i][0], s.m_currentPairs[i][1], s.m_currentPairs[i][2]});
        return rows;
    }
    static constexpr int SPARK_SLOTS = SceneGame::SPARK_NODES;
    static int pairCount(const SceneGame& s) { return s.m_pairCount; }
    static int& sparkCooldown(SceneGame& s) { return s.m_sparkCooldown; }
    static AnimPlayer3D* sparkPlayer(SceneGame& s, int i) { return s.m_sparkPlayers[i]; }
    static m3g::Node* sparkNode(SceneGame& s, int i) { return s.m_sparkNodes[i]; }
    static int& eventType(SceneGame& s) { return s.m_eventType; }
    static short& wreckCount(SceneGame& s) { return s.m_wreckCount; }
    static int lapStyleFlags(const SceneGame& s) { return s.m_lapStyleFlags; }
};

namespace {

using S = SceneGame;
using T = TrackObject;
using Probe = SceneGameTestAccess::Collisions;
constexpr int ONE = 1 << 16;

// A car's place in the previous frame and now, its speeds and its direction along the track.
struct Car {
    int type;
    int prevDistance, prevLateral, distance, lateral;
    int speed, lateralSpeed;
    int direction = T::DIRECTION_FORWARD;
};

class CollisionsTest : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        if (HasFatalFailure()) return;
        engine().resetRMSGameData();
        engine().rmsSetActiveCarIndex(0);
    }

    // A quick race of the type on the first lap track, loaded, with the player alone on the road.
    SceneGame& race(int eventType) {
        Event& e = engine().getQuickRaceEvent();
        constexpr int RIVALS = 3;
        e.m_opponentCars = midp::array<int>(RIVALS);
        e.m_opponentColors = midp::array<int>(RIVALS);
        e.m_opponentSpoilers = midp::array<int>(RIVALS);
        for (int i = 0; i < RIVALS; ++i) {
            e.m_opponentCars[i] = i + 1;
            e.m_opponentColors[i] = e.m_opponentSpoilers[i] = -1;
        }
        e.m_trafficDensity = 0;
        e.m_timeLimit = 90;
        e.m_hotCarIndex = 0;
        loadCircuitTrack();
        FadeScene& scene = makeFadeScene(eventType);
        loadHere(scene);
        scene.createTrackObjects();
        for (int i = 0; i < scene.getAllObjects().length; ++i) {
            TrackObject* o = scene.getAllObjects()[i];
            if (o->isInitialised() && !o->isPlayerCar()) o->destroy();
        }
        engine().seedRandom(5);
        core.calls.clear();
        return scene;
    }

    // The player car, or a new object of the type (or the one given), at the car's previous place (latched as
    // the previous frame's) and then at its place now.
    TrackObject* put(SceneGame& scene, const Car& c, TrackObject* existing = nullptr) {
        TrackObject* o = existing                   ? existing
                         : c.type == T::TYPE_PLAYER ? scene.getPlayerCar()
                                                    : scene.createObject(c.type, -1, 0, 0);
        if (!o) {
            ADD_FAILURE() << "no object of type " << c.type;
            return nullptr;
        }
        o->setVisible(true);
        o->setDirection(c.direction);
        o->setLocation(c.prevDistance, c.prevLateral);
        o->setSpeedF(0);
        o->updateSpline(0);
        o->setLocation(c.distance, c.lateral);
        o->setSpeedF(c.speed);
        o->setLateralSpeedF(c.lateralSpeed);
        o->setLateralForceF(0);
        return o;
    }

    // One frame of the collision pass: contacts, responses and separation, then the swap.
    std::vector<std::vector<int>> frame(SceneGame& scene) {
        Probe::orderByDistance(scene);
        scene.updateCollisionsAndProximity();
        const std::vector<std::vector<int>> pairs = Probe::currentPairs(scene);
        scene.resolveCollisionPairs();
        scene.swapCollisionPairs();
        return pairs;
    }

    std::vector<std::string> collisionSounds() { return core.take("play 4 "); }
};

// Two cars in contact through one frame: the kind the pair is recorded with, the speeds and
// sideways forces it leaves, how the pair is pushed apart, the bumps and the sound.
TEST_F(CollisionsTest, TwoCarsInContactRespondAsTheirKindOfContactSays) {
    struct Case {
        const char* name;
        int eventType;
        Car a, b;  // a behind b in track order
        int kind;
        int speedA, speedB;    // after the frame
        int forceA, forceB;    // sideways forces after the frame
        bool apartAlongTrack;  // separated along the track (else across it)
        int animA, animB;      // canned animation rows playing, -1 none
        std::vector<std::string> sounds;
    };
    const Case cases[] = {
        {"rear: the player runs into a slower rival",
         Event::TYPE_CIRCUIT,
         {T::TYPE_PLAYER, 10 * ONE, 0, 10 * ONE + ONE / 2, 0, 9 * ONE, 0},
         {T::TYPE_ENEMY, 11 * ONE, 0, 11 * ONE, ONE / 20, 5 * ONE, 0},
         S::CONTACT_NEW | S::CONTACT_END_BEHIND,
         262140 /* 0.8 x 5.0 */,
         5 * ONE + 29484 /* + 0.05 x 9.0 */,
         0,
         0,
         true,
         6,
         7,
         {"play 4 114 100"}},
        {"side: the rival on the player's right drifts into it",
         Event::TYPE_CIRCUIT,
         {T::TYPE_PLAYER, 10 * ONE, -ONE / 2, 10 * ONE, -ONE / 10, 6 * ONE, 0},
         {T::TYPE_ENEMY, 10 * ONE + ONE / 10, ONE / 2, 10 * ONE + ONE / 10, ONE / 5, 6 * ONE, -ONE},
         S::CONTACT_NEW | S::CONTACT_SIDE_LEFT,
         6 * ONE,
         6 * ONE,
         -18724 /* 0.6 / 2.1 */,
         18724,
         false,
         1,
         1,
         {"play 4 116 100"}},
        {"side in a corner: only the car on the outside is pushed",
         Event::TYPE_CIRCUIT,
         {T::TYPE_PLAYER, 40 * ONE, -ONE / 2, 40 * ONE, -ONE / 10, 6 * ONE, 0},
         {T::TYPE_ENEMY, 40 * ONE + ONE / 10, ONE / 2, 40 * ONE + ONE / 10, ONE / 5, 6 * ONE, -ONE},
         S::CONTACT_NEW | S::CONTACT_SIDE_LEFT,
         6 * ONE,
         6 * ONE,
         0,
         18724,
         false,
         1,
         1,
         {"play 4 116 100"}},
        {"opposite directions between two rivals",
         Event::TYPE_CIRCUIT,
         {T::TYPE_ENEMY, 10 * ONE, 0, 10 * ONE + ONE / 2, 0, 6 * ONE, 0},
         {T::TYPE_ENEMY, 11 * ONE + ONE / 2, 0, 11 * ONE, 0, 4 * ONE, 0, T::DIRECTION_REVERSE},
         S::CONTACT_NEW | S::CONTACT_END_BEHIND,
         117960 /* 0.3 x 6.0 */,
         -6 * ONE,
         0,
         0,
         true,
         6,
         6,
         {}},
        {"ragdoll: the player runs into traffic",
         Event::TYPE_CIRCUIT,
         {T::TYPE_PLAYER, 10 * ONE, 0, 10 * ONE + ONE / 2, 0, 8 * ONE, 0},
         {T::TYPE_CIVILIAN_PARKED, 11 * ONE, ONE / 10, 11 * ONE, ONE / 10, 3 * ONE, 0},
         S::CONTACT_NEW | S::CONTACT_END_BEHIND,
         52424 /* 0.1 x 8.0 */,
         319809 /* 0.6 x 8.0 + 0.01 x 8.0 */,
         0,
         33551 /* 0.4 x 0.16 x 8.0, away to its right */,
         true,
         -1,
         0,
         {"play 4 115 100"}},  // the seeded draw after the near miss's horn draws
        {"cross traffic: the player hits a crossing car side on",
         Event::TYPE_CIRCUIT,
         {T::TYPE_PLAYER, 10 * ONE, -ONE, 10 * ONE, -ONE / 4, 6 * ONE, ONE},
         {T::TYPE_LATERAL_CIVILIAN, 10 * ONE, ONE / 2, 10 * ONE, ONE / 8, 0, 3 * ONE, T::DIRECTION_CROSS_270},
         S::CONTACT_NEW | S::CONTACT_SIDE_LEFT,
         511182 /* a spin-out starts at 1.3 x 6.0 */,
         0,
         0,
         0,
         false,
         4,
         2,
         {"play 4 117 100"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneGame& scene = race(c.eventType);
        TrackObject* a = put(scene, c.a);
        TrackObject* b = put(scene, c.b);
        ASSERT_TRUE(a && b);
        const int gapAlong = a->getSplineDistanceTo(b);
        const int gapAcross = b->getLateralPosF() - a->getLateralPosF();

        const std::vector<std::vector<int>> pairs = frame(scene);
        ASSERT_EQ(pairs.size(), 1u);
        EXPECT_EQ(pairs[0], (std::vector<int>{a->getID(), b->getID(), c.kind}));
        EXPECT_EQ(a->getSpeedF(), c.speedA);
        EXPECT_EQ(b->getSpeedF(), c.speedB);
        EXPECT_EQ(a->getLateralForceF(), c.forceA);
        EXPECT_EQ(b->getLateralForceF(), c.forceB);
        if (c.apartAlongTrack) {
            EXPECT_GT(a->getSplineDistanceTo(b), gapAlong);
            EXPECT_EQ(b->getLateralPosF() - a->getLateralPosF(), gapAcross);
        } else {
            EXPECT_EQ(a->getSplineDistanceTo(b), gapAlong);
            EXPECT_GT(b->getLateralPosF() - a->getLateralPosF(), gapAcross);
        }
        EXPECT_EQ(a->getCollisionAnim(), c.animA);
        EXPECT_EQ(b->getCollisionAnim(), c.animB);
        EXPECT_EQ(collisionSounds(), c.sounds);
        EXPECT_EQ(Probe::lapStyleFlags(scene) & 1, a->isPlayerCar() || b->isPlayerCar() ? 1 : 0)
            << "the lap's contact flag";
    }
}

// Cars either side of the point where the spline's distance wraps to 0 touch like any others:
// the rear car runs into the one ahead of it.
TEST_F(CollisionsTest, CarsMeetAcrossTheWrapOfTheTrack) {
    SceneGame& scene = race(Event::TYPE_CIRCUIT);
    const int length = scene.getTrackSpline()->getMaxDistance();
    ASSERT_GT(length, 20 * ONE);
    TrackObject* player = put(scene, {T::TYPE_PLAYER, length - ONE, 0, length - ONE / 5, 0, 9 * ONE, 0});
    TrackObject* rival = put(scene, {T::TYPE_ENEMY, ONE / 5, 0, ONE / 5, 0, 5 * ONE, 0});
    ASSERT_TRUE(player && rival);
    const std::vector<std::vector<int>> pairs = frame(scene);
    ASSERT_EQ(pairs.size(), 1u);
    // Whichever comes first in the order, the player is the car behind.
    const int kind = pairs[0][0] == player->getID() ? S::CONTACT_END_BEHIND : S::CONTACT_END_AHEAD;
    EXPECT_EQ(pairs[0][2], S::CONTACT_NEW | kind);
    EXPECT_EQ(rival->getSpeedF(), 5 * ONE + 29484) << "pushed on by 0.05 of the player's 9.0";
    EXPECT_GT(player->getSplineDistanceTo(rival), 2 * ONE / 5) << "pushed apart";
    // The sparks fly between the two, not half a lap away.
    TrackObject* sparks = nullptr;
    for (int i = 0; i < scene.getAllObjects().length; ++i) {
        if (scene.getAllObjects()[i]->getObjectType() == T::TYPE_SPARKS) sparks = scene.getAllObjects()[i];
    }
    ASSERT_NE(sparks, nullptr);
    EXPECT_LT(std::abs(player->getSplineDistanceTo(sparks)), ONE);
}

// Proximity: the car each racer, police car and traffic car sees just ahead of it.
TEST_F(CollisionsTest, ProximityRecordsTheCarJustAheadOfEachCar) {
    struct Case {
        const char* name;
        std::vector<Car> cars;  // the first is the car under test
        int racer, civilian;    // indexes into cars of its proximity records, -1 none
    };
    const Case cases[] = {
        {"traffic takes the first car ahead in its lane",
         {{T::TYPE_CIVILIAN_PARKED, 10 * ONE, 0, 10 * ONE, 0, 0, 0},
          {T::TYPE_ENEMY, 12 * ONE, ONE / 2, 12 * ONE, ONE / 2, 0, 0},
          {T::TYPE_PLAYER, 13 * ONE, 0, 13 * ONE, 0, 0, 0}},
         1,
         -1},
        {"a rival takes the racer closest across and the traffic car ahead",
         {{T::TYPE_ENEMY, 10 * ONE, 0, 10 * ONE, 0, 0, 0},
          {T::TYPE_CIVILIAN_PARKED, 11 * ONE, -ONE * 3 / 10, 11 * ONE, -ONE * 3 / 10, 0, 0},
          {T::TYPE_PLAYER, 12 * ONE, ONE * 6 / 10, 12 * ONE, ONE * 6 / 10, 0, 0},
          {T::TYPE_ENEMY, 13 * ONE, ONE / 10, 13 * ONE, ONE / 10, 0, 0}},
         3,
         1},
        {"nothing too far ahead or too far across",
         {{T::TYPE_ENEMY, 10 * ONE, 0, 10 * ONE, 0, 0, 0},
          {T::TYPE_CIVILIAN_PARKED, 11 * ONE, ONE * 9 / 10, 11 * ONE, ONE * 9 / 10, 0, 0},
          {T::TYPE_PLAYER, 17 * ONE, 0, 17 * ONE, 0, 0, 0}},
         -1,
         -1},
        {"oncoming traffic looks back along the order",
         {{T::TYPE_CIVILIAN_PARKED_ONCOMING, 20 * ONE, 0, 20 * ONE, 0, 0, 0, T::DIRECTION_REVERSE},
          {T::TYPE_PLAYER, 17 * ONE, ONE / 5, 17 * ONE, ONE / 5, 0, 0}},
         1,
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneGame& scene = race(Event::TYPE_CIRCUIT);
        std::vector<TrackObject*> objects;
        for (const Car& car : c.cars) objects.push_back(put(scene, car));
        ASSERT_TRUE(std::find(objects.begin(), objects.end(), nullptr) == objects.end());
        frame(scene);
        EXPECT_EQ(objects[0]->getRacerProximity(), c.racer < 0 ? nullptr : objects[c.racer]);
        EXPECT_EQ(objects[0]->getCivilianProximity(), c.civilian < 0 ? nullptr : objects[c.civilian]);
    }
}

// A pair that stays in contact is new only in its first frame: the sound, the sideways push and
// the bumps come once, while the cars are pushed apart in every frame they overlap.
TEST_F(CollisionsTest, APairHeldOverFramesRespondsOnceAndSeparatesEveryFrame) {
    SceneGame& scene = race(Event::TYPE_CIRCUIT);
    TrackObject* player = put(scene, {T::TYPE_PLAYER, 10 * ONE, -ONE / 2, 10 * ONE, -ONE / 10, 6 * ONE, 0});
    TrackObject* rival = put(scene, {T::TYPE_ENEMY, 10 * ONE, ONE / 2, 10 * ONE, ONE / 5, 6 * ONE, -ONE});
    ASSERT_TRUE(player && rival);
    for (int f = 0; f < 3; ++f) {
        SCOPED_TRACE(f);
        // They are pressed together again, as the driving step would.
        player->setLateralPosF(-ONE / 10);
        rival->setLateralPosF(ONE / 5);
        player->setLateralForceF(0);
        rival->setLateralForceF(0);
        const std::vector<std::vector<int>> pairs = frame(scene);
        ASSERT_EQ(pairs.size(), 1u);
        EXPECT_EQ(pairs[0][2], f == 0 ? S::CONTACT_NEW | S::CONTACT_SIDE_LEFT : S::CONTACT_SIDE_LEFT);
        EXPECT_LT(player->getLateralPosF(), -ONE / 10) << "separated";
        EXPECT_GT(rival->getLateralPosF(), ONE / 5) << "separated";
        EXPECT_EQ(collisionSounds().size(), f == 0 ? 1u : 0u);
        EXPECT_EQ(rival->getLateralForceF() != 0, f == 0) << "pushed once";
    }
    // Apart, the pair leaves the table; touching again is a new contact.
    player->setLateralPosF(-ONE);
    EXPECT_TRUE(frame(scene).empty());
    player->setLateralPosF(-ONE / 10);
    rival->setLateralPosF(ONE / 5);
    const std::vector<std::vector<int>> again = frame(scene);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0][2] & S::CONTACT_NEW, S::CONTACT_NEW);
}

// Nose to tail, speeds are traded in every frame of the contact; the sound plays once.
TEST_F(CollisionsTest, AnEndContactHeldOverFramesTradesSpeedsEveryFrame) {
    SceneGame& scene = race(Event::TYPE_CIRCUIT);
    TrackObject* player = put(scene, {T::TYPE_PLAYER, 10 * ONE, 0, 10 * ONE + ONE / 2, 0, 9 * ONE, 0});
    TrackObject* rival = put(scene, {T::TYPE_ENEMY, 11 * ONE, 0, 11 * ONE, 0, 5 * ONE, 0});
    ASSERT_TRUE(player && rival);
    for (int f = 0; f < 3; ++f) {
        SCOPED_TRACE(f);
        player->setSplineDistance(10 * ONE + ONE / 2);
        rival->setSplineDistance(11 * ONE);
        player->setSpeedF(9 * ONE);
        rival->setSpeedF(5 * ONE);
        const std::vector<std::vector<int>> pairs = frame(scene);
        ASSERT_EQ(pairs.size(), 1u);
        EXPECT_EQ(pairs[0][2] & S::CONTACT_NEW, f == 0 ? S::CONTACT_NEW : 0);
        EXPECT_EQ(player->getSpeedF(), 262140);
        EXPECT_EQ(rival->getSpeedF(), 5 * ONE + 29484);
        EXPECT_LT(player->getSplineDistance(), 10 * ONE + ONE / 2) << "separated";
        EXPECT_EQ(collisionSounds().size(), f == 0 ? 1u : 0u);
    }
}

// More contacts in one frame than the table holds: the first 20 are kept, the rest dropped, and
// the table is never written past its end (checked by the address sanitizer).
TEST_F(CollisionsTest, ACrowdedFrameKeepsTwentyPairsAndDropsTheRest) {
    SceneGame& scene = race(Event::TYPE_CIRCUIT);
    std::vector<TrackObject*> cars{scene.getPlayerCar()};
    while (cars.size() < 8) {
        TrackObject* car = scene.createObject(T::TYPE_CIVILIAN_PARKED, -1, 10 * ONE, 0);
        if (!car) car = scene.createObject(T::TYPE_ENEMY, -1, 10 * ONE, 0);
        ASSERT_NE(car, nullptr) << "car " << cars.size();
        cars.push_back(car);
    }
    for (TrackObject* car : cars) put(scene, {car->getObjectType(), 10 * ONE, 0, 10 * ONE, 0, 0, 0}, car);
    int registered = 0;
    for (size_t i = 0; i < cars.size(); ++i) {
        for (size_t j = i + 1; j < cars.size(); ++j, ++registered)
            scene.registerCollisionPair(cars[i], cars[j]);
    }
    ASSERT_EQ(registered, 28);
    EXPECT_EQ(Probe::pairCount(scene), S::COLLISION_PAIR_ROWS);
    const std::vector<std::vector<int>> pairs = Probe::currentPairs(scene);
    ASSERT_EQ(pairs.size(), 20u);
    EXPECT_EQ(pairs[19][0], cars[3]->getID());
    EXPECT_EQ(pairs[19][1], cars[5]->getID());
    scene.resolveCollisionPairs();
    scene.swapCollisionPairs();
    EXPECT_TRUE(Probe::currentPairs(scene).empty());

    // The broad phase meets the stacked crowd: 28 pairs touch, 20 are recorded once each and
    // resolved.
    for (TrackObject* car : cars) car->setLocation(10 * ONE, 0);
    const std::vector<std::vector<int>> next = frame(scene);
    ASSERT_EQ(next.size(), 20u);
    for (size_t i = 0; i < next.size(); ++i) {
        for (size_t j = 0; j < i; ++j) {
            EXPECT_FALSE((next[i][0] == next[j][0] && next[i][1] == next[j][1]) ||
                         (next[i][0] == next[j][1] && next[i][1] == next[j][0]))
                << i << " repeats " << j;
        }
    }
}

// Side and end contacts between cars that can be damaged: the share of the base damage taken,
// and who is wrecked.
TEST_F(CollisionsTest, DamageFollowsTheEventTheContactAndTheSpeedDifference) {
    struct Case {
        const char* name;
        int eventType;
        int typeA, typeB;
        int kind;
        int lateralSpeedDiff;  // side contacts
        int speedA, speedB;    // end contacts
        int damageA, damageB;  // in health percent taken (16.16), before each car's multiplier
        bool wreckedB;
        int healthB = 0;  // B's health before the contact; 0 as it starts
    };
    const int side = S::CONTACT_NEW | S::CONTACT_SIDE_LEFT;
    const int end = S::CONTACT_NEW | S::CONTACT_END_BEHIND;
    const Case cases[] = {
        {"side at 0.2", Event::TYPE_BOUNTY, T::TYPE_COP, T::TYPE_COP, side, 13107, 6 * ONE, 6 * ONE, 0, 0,
         false},
        {"side at 1.1", Event::TYPE_BOUNTY, T::TYPE_COP, T::TYPE_COP, side, 72089, 6 * ONE, 6 * ONE, 491520,
         491520, false},
        {"side at 2.0", Event::TYPE_BOUNTY, T::TYPE_COP, T::TYPE_COP, side, 2 * ONE, 6 * ONE, 6 * ONE,
         S::BASE_DAMAGE_F, S::BASE_DAMAGE_F, false},
        {"held side contact", Event::TYPE_BOUNTY, T::TYPE_COP, T::TYPE_COP, S::CONTACT_SIDE_LEFT, 2 * ONE,
         6 * ONE, 6 * ONE, 0, 0, false},
        {"two police cars in a cop takeout", Event::TYPE_COP_TAKEOUT, T::TYPE_COP, T::TYPE_COP, side, 2 * ONE,
         6 * ONE, 6 * ONE, 0, 0, false},
        {"the player takes out a police car", Event::TYPE_COP_TAKEOUT, T::TYPE_PLAYER, T::TYPE_COP, side,
         2 * ONE, 6 * ONE, 6 * ONE, 0, S::COP_TAKEOUT_BASE_DAMAGE_F, true, 50 * ONE},
        {"hot car: only the player is damaged", Event::TYPE_HOT_CAR, T::TYPE_PLAYER, T::TYPE_COP, side,
         2 * ONE, 6 * ONE, 6 * ONE, S::HOT_CAR_BASE_DAMAGE_F, 0, false},
        {"end contact at half the top difference", Event::TYPE_BOUNTY, T::TYPE_COP, T::TYPE_COP, end, 0,
         9 * ONE, 5 * ONE, S::BASE_DAMAGE_F / 2, S::BASE_DAMAGE_F / 2, false},
        {"end contact past the top difference", Event::TYPE_BOUNTY, T::TYPE_COP, T::TYPE_COP, end, 0,
         12 * ONE, 2 * ONE, S::BASE_DAMAGE_F, S::BASE_DAMAGE_F, false},
        {"hot car: the player hits cross traffic fast enough to flip it", Event::TYPE_HOT_CAR, T::TYPE_PLAYER,
         T::TYPE_LATERAL_CIVILIAN, end, 0, 7 * ONE, 0, 1605632 /* 8.0 x 7/8 x 3.5 */, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneGame& scene = race(c.eventType);
        // The cars ahead of the player, so that no police car is behind its target.
        TrackObject* a = put(scene, {c.typeA, 20 * ONE, 0, 20 * ONE, 0, c.speedA, 0});
        TrackObject* b =
            put(scene, {c.typeB, 21 * ONE, ONE / 2, 21 * ONE, ONE / 2, c.speedB, c.lateralSpeedDiff});
        ASSERT_TRUE(a && b);
        if (!a->isPlayerCar()) put(scene, {T::TYPE_PLAYER, 10 * ONE, 0, 10 * ONE, 0, 0, 0});
        if (c.healthB) b->setHealthPercentageF(c.healthB);
        const int healthA = a->getHealthPercentageF();
        const int healthB = b->getHealthPercentageF();
        scene.resolveCar2CarDamage(a, b, c.kind);
        EXPECT_EQ(healthA - a->getHealthPercentageF(),
                  std::min(healthA, MathExt::Fmul(c.damageA, a->getHealthMultiplierF())));
        EXPECT_EQ(healthB - b->getHealthPercentageF(),
                  std::min(healthB, MathExt::Fmul(c.damageB, b->getHealthMultiplierF())));
        EXPECT_EQ(b->getState() == T::STATE_DYING && b->isCrashing(), c.wreckedB);
    }
}

// Bumps of end contacts: cars closing at up to 3.0 in the same direction only nudge each other;
// faster, the one behind plays 6 and the one ahead 7; a hostile meeting a car head-on fast flips.
TEST_F(CollisionsTest, EndContactBumpsFollowTheClosingSpeed) {
    struct Case {
        const char* name;
        int eventType;
        Car a, b;
        int kind;
        int animA, animB;
    };
    const int fresh = S::CONTACT_NEW | S::CONTACT_END_BEHIND;
    const int held = S::CONTACT_END_BEHIND;
    const Car police{T::TYPE_COP, 0, 0, 10 * ONE, 0, 8 * ONE, 0};
    const Car oncoming{
        T::TYPE_CIVILIAN_PARKED_ONCOMING, 0, 0, 11 * ONE, ONE / 10, -2 * ONE, 0, T::DIRECTION_REVERSE};
    const Case cases[] = {
        {"closing at exactly 3.0",
         Event::TYPE_CIRCUIT,
         {T::TYPE_ENEMY, 0, 0, 10 * ONE, 0, 8 * ONE, 0},
         {T::TYPE_ENEMY, 0, 0, 11 * ONE, 0, 5 * ONE, 0},
         fresh,
         -1,
         -1},
        {"closing at 3.5",
         Event::TYPE_CIRCUIT,
         {T::TYPE_ENEMY, 0, 0, 10 * ONE, 0, 8 * ONE + ONE / 2, 0},
         {T::TYPE_ENEMY, 0, 0, 11 * ONE, 0, 5 * ONE, 0},
         fresh,
         6,
         7},
        {"a police car meets oncoming traffic fast: it flips, the traffic car ragdolls", Event::TYPE_BOUNTY,
         police, oncoming, held, T::CANIM_FLIP_A, 0},
        {"the first frame of that contact: the police car's bump is dropped", Event::TYPE_BOUNTY, police,
         oncoming, fresh, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneGame& scene = race(c.eventType);
        TrackObject* a = put(scene, c.a);
        TrackObject* b = put(scene, c.b);
        ASSERT_TRUE(a && b);
        scene.determineHeadonVisuals(a, b, c.kind);
        EXPECT_EQ(a->getCollisionAnim(), c.animA);
        EXPECT_EQ(b->getCollisionAnim(), c.animB);
    }
}

// A prop's box reaches 3.0 ahead of it, and only the cars behind it in track order test it.
TEST_F(CollisionsTest, APropIsTestedOnlyByTheCarsBehindIt) {
    SceneGame& scene = race(Event::TYPE_CIRCUIT);
    TrackObject* prop = scene.createObject(S::PROP_CONE, -1, 20 * ONE, 0);
    ASSERT_NE(prop, nullptr);
    prop->setVisible(true);
    TrackCollisionPolygon box(4);
    scene.calculateObjectCollisonBB(prop, &box);
    int minZ = box.getVertexZ(0), maxZ = box.getVertexZ(0);
    for (int i = 1; i < 4; ++i) {
        minZ = std::min(minZ, box.getVertexZ(i));
        maxZ = std::max(maxZ, box.getVertexZ(i));
    }
    EXPECT_NEAR(maxZ, 23 * ONE, 4) << "3.0 ahead";
    EXPECT_NEAR(minZ, 20 * ONE - S::BB_CONE[3], 4);
    // Far ahead, five objects that end every scan before it wraps round to the prop.
    for (int i = 0; i < 5; ++i)
        ASSERT_NE(scene.createObject(S::PROP_CONE, -1, (60 + 5 * i) * ONE, 0), nullptr);

    struct Case {
        const char* name;
        int distance;
        bool hit;
    };
    const Case cases[] = {
        {"behind, nose in the prop", 20 * ONE - ONE / 4, true},
        {"behind, short of it", 18 * ONE, false},
        {"just ahead, within the box's reach", 21 * ONE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prop->destroy();
        prop = scene.createObject(S::PROP_CONE, -1, 20 * ONE, 0);
        ASSERT_NE(prop, nullptr);
        prop->setVisible(true);
        TrackObject* player = put(scene, {T::TYPE_PLAYER, c.distance, 0, c.distance, 0, 6 * ONE, 0});
        frame(scene);
        EXPECT_EQ(prop->isColliding(), c.hit);
        EXPECT_EQ(player->getSpeedF() < 6 * ONE || prop->isAnimatingCollision(), c.hit);
    }
}

// A prop the player drives into: the car loses the prop's weight share of its speed, the prop is
// knocked away, and the sound is the prop's own.
TEST_F(CollisionsTest, APropHitSlowsTheCarKnocksThePropAwayAndSoundsByType) {
    struct Case {
        int type;
        int firstSound, lastSound;
    };
    const Case cases[] = {
        {S::PROP_ROAD_BLOCK, 134, 136}, {S::PROP_DUMPSTER, 133, 133},    {S::PROP_CONE, 129, 131},
        {S::PROP_CRATE, 132, 132},      {S::PROP_PHONE_BOOTH, 110, 117},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        SceneGame& scene = race(Event::TYPE_CIRCUIT);
        TrackObject* prop = scene.createObject(c.type, -1, 20 * ONE, 0);
        ASSERT_NE(prop, nullptr);
        prop->setVisible(true);
        TrackObject* player = put(scene, {T::TYPE_PLAYER, 19 * ONE, 0, 20 * ONE - ONE / 4, 0, 6 * ONE, 0});
        frame(scene);
        const int weight = engine().getObjectWeight(c.type);
        EXPECT_EQ(player->getSpeedF(), std::max(MathExt::Fmul(6 * ONE, ONE - weight), 0));
        EXPECT_TRUE(prop->isAnimatingCollision()) << "knocked away";
        EXPECT_EQ(player->getCollisionAnim(), weight > 0 ? 6 : -1);
        const std::vector<std::string> sounds = collisionSounds();
        ASSERT_EQ(sounds.size(), 1u);
        const int id = std::stoi(sounds[0].substr(7));
        EXPECT_GE(id, c.firstSound);
        EXPECT_LE(id, c.lastSound);
        // Knocked away, it is out of the way.
        frame(scene);
        EXPECT_TRUE(collisionSounds().empty());
    }
}

// Props hurt only the player's car, and only in a hot-car event: the prop's weight share of 20.0
// at 7.0 or faster, at least 3.0.
TEST_F(CollisionsTest, PropsDamageOnlyThePlayersHotCar) {
    struct Case {
        int eventType;
        int type;
        int speed;   // after the hit, when the damage is taken
        int damage;  // before the car's health multiplier
    };
    const Case cases[] = {
        {Event::TYPE_CIRCUIT, S::PROP_DUMPSTER, 8 * ONE, 0},
        {Event::TYPE_HOT_CAR, S::PROP_DUMPSTER, 8 * ONE, 10 * ONE},  // weight 0.5 of 20.0
        {Event::TYPE_HOT_CAR, S::PROP_CONE, ONE / 2, 3 * ONE},       // the least there is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.eventType) + " " + std::to_string(c.type));
        SceneGame& scene = race(c.eventType);
        TrackObject* prop = scene.createObject(c.type, -1, 20 * ONE, 0);
        ASSERT_NE(prop, nullptr);
        TrackObject* player = put(scene, {T::TYPE_PLAYER, 19 * ONE, 0, 19 * ONE, 0, c.speed, 0});
        const int health = player->getHealthPercentageF();
        scene.resolveObject2CarDamage(player, prop);
        EXPECT_EQ(health - player->getHealthPercentageF(),
                  MathExt::Fmul(c.damage, player->getHealthMultiplierF()));
    }
}

// A new police car waits idle until its rules wake it; every start clears the wrecked-cop count.
TEST_F(CollisionsTest, ANewHostileStartsIdleAndAStartClearsTheWreckCount) {
    SceneGame& scene = race(Event::TYPE_COP_TAKEOUT);
    TrackObject* cop = scene.createObject(T::TYPE_COP, -1, 20 * ONE, 0);
    ASSERT_NE(cop, nullptr);
    EXPECT_EQ(cop->getState(), T::STATE_IDLE);
    TrackObject* traffic = scene.createObject(T::TYPE_CIVILIAN_PARKED, -1, 30 * ONE, 0);
    ASSERT_NE(traffic, nullptr);
    EXPECT_EQ(traffic->getState(), T::STATE_DEFAULT);
    Probe::wreckCount(scene) = 3;
    scene.createTrackObjects();
    EXPECT_EQ(Probe::wreckCount(scene), 0);
}

// Sparks take the first idle slot and an object slot; none while cooling down, while all five
// slots play, or when every object slot is taken.
TEST_F(CollisionsTest, SparksNeedAnIdleSlotAFreeObjectAndNoCooldown) {
    SceneGame& scene = race(Event::TYPE_CIRCUIT);
    for (int i = 0; i < Probe::SPARK_SLOTS; ++i) ASSERT_NE(Probe::sparkPlayer(scene, i), nullptr);
    auto sparksOnRoad = [&] {
        int n = 0;
        for (int i = 0; i < scene.getAllObjects().length; ++i)
            n += scene.getAllObjects()[i]->getObjectType() == T::TYPE_SPARKS ? 1 : 0;
        return n;
    };
    auto playing = [&](int i) {
        return (Probe::sparkPlayer(scene, i)->m_flags & AnimPlayer3D::ANIM3D_PLAYING) != 0;
    };

    scene.triggerSparks(5 * ONE, 12 * ONE, ONE / 4);
    EXPECT_EQ(sparksOnRoad(), 1);
    EXPECT_TRUE(playing(0));
    // The slot's node flies with the object: under the group the object places, and drawn.
    m3g::Node* node = Probe::sparkNode(scene, 0);
    TrackObject* sparks = nullptr;
    for (int i = 0; i < scene.getAllObjects().length; ++i) {
        if (scene.getAllObjects()[i]->getObjectType() == T::TYPE_SPARKS) sparks = scene.getAllObjects()[i];
    }
    ASSERT_TRUE(node && sparks);
    EXPECT_EQ(node->getParent(), sparks->getNodes()[1]);
    EXPECT_TRUE(node->renderingEnabled);
    EXPECT_EQ(sparks->getSplineDistance(), 12 * ONE);
    EXPECT_EQ(sparks->getLateralPosF(), ONE / 4);
    EXPECT_EQ(Probe::sparkCooldown(scene), S::SPARK_COOLDOWN);
    scene.triggerSparks(5 * ONE, 12 * ONE, ONE / 4);
    EXPECT_EQ(sparksOnRoad(), 1) << "cooling down";

    for (int i = 1; i < Probe::SPARK_SLOTS; ++i) {
        Probe::sparkCooldown(scene) = 0;
        scene.triggerSparks(5 * ONE, 12 * ONE, ONE / 4);
        EXPECT_TRUE(playing(i)) << i;
    }
    EXPECT_EQ(sparksOnRoad(), Probe::SPARK_SLOTS);
    Probe::sparkCooldown(scene) = 0;
    scene.triggerSparks(5 * ONE, 12 * ONE, ONE / 4);
    EXPECT_EQ(sparksOnRoad(), Probe::SPARK_SLOTS) << "all five slots play";

    // A slot idle again, but no object slot free.
    Probe::sparkPlayer(scene, 2)->setAnimating(false);
    while (scene.getFreeObjectIDX() != -1)
        ASSERT_NE(scene.createObject(S::PROP_CONE, -1, 30 * ONE, 0), nullptr);
    scene.triggerSparks(5 * ONE, 12 * ONE, ONE / 4);
    EXPECT_EQ(sparksOnRoad(), Probe::SPARK_SLOTS);
    EXPECT_FALSE(playing(2));
    EXPECT_EQ(Probe::sparkCooldown(scene), 0);
}

}  // namespace
