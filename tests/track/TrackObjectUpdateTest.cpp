// The frame step: contact latching, blinking, despawning by distance, the spline's ends and the
// spark's end.
#include <gtest/gtest.h>

#include <tuple>

#include "framework/AnimPlayer3D.h"
#include "m3g/Group.h"
#include "m3g/Transform.h"
#include "tests/track/TrackObjectFixture.h"

namespace {

using T = TrackObject;
constexpr int DT = FakeRaceScene::FRAME_MS;

class TrackObjectUpdate : public TrackObjectFixture {
protected:
    // The player car at distance 100 on the loop, standing.
    TrackObject& player() {
        TrackObject& car = slot();
        EXPECT_TRUE(car.init(T::TYPE_PLAYER));
        car.setLocation(100 * ONE, 0);
        // The scene must know its player before other objects are updated, because their distance
        // is measured from this car.
        scene.playerCar = &car;
        return car;
    }
};

TEST_F(TrackObjectUpdate, AContactIsNewOnlyInItsFirstFrame) {
    player();
    TrackObject& rival = slot();
    ASSERT_TRUE(rival.init(T::TYPE_ENEMY));
    rival.setLocation(110 * ONE, 0);
    const bool contact[] = {true, true, true, false, true};
    const bool first[] = {true, false, false, false, true};
    for (int frame = 0; frame < 5; ++frame) {
        // The update has to come before setColliding. In the second frame it stores the first
        // frame's contact, so the contact is no longer new; the gap in the fourth frame makes the
        // fifth one new again.
        rival.update(DT);  // latches the previous frame's contact first
        rival.setColliding(contact[frame]);
        EXPECT_EQ(rival.isColliding(), contact[frame]) << frame;
        EXPECT_EQ(rival.justCollided(), first[frame]) << frame;
    }
}

TEST_F(TrackObjectUpdate, ACrashRecoveredBlinksForThreeCyclesThenShows) {
    player();
    TrackObject& rival = slot();
    ASSERT_TRUE(rival.init(T::TYPE_ENEMY));
    rival.setLocation(110 * ONE, 0);
    rival.setVisible(true);
    // With both flags set, one update ends the crash and starts the blink timer at its full value,
    // without taking that frame's time off it.
    rival.setFlags(T::FLAG_CRASHING | T::FLAG_RECENTERING);
    rival.update(DT);
    ASSERT_EQ(rival.getBlinkTime(), T::BLINK_TIME);
    EXPECT_FALSE(rival.isCrashing());
    int frames = 0;
    for (int time = T::BLINK_TIME; time > 0; time -= DT, ++frames) {
        rival.update(DT);
        // Here time is the value before the update subtracts DT. A remainder of 320 is shown,
        // while 180 and 0 are hidden, so the blink begins hidden if the timer starts on a multiple
        // of 360. The frame that ends the timer shows the car whatever the remainder.
        const bool shown = time - DT <= 0 || time % 360 > 180;
        ASSERT_EQ(rival.isVisible(), shown) << "blink time " << time;
    }
    EXPECT_EQ(frames, 27);
    // The timer stops at exactly zero even if the last frame is longer than the time left.
    EXPECT_EQ(rival.getBlinkTime(), 0);
    rival.update(DT);
    EXPECT_TRUE(rival.isVisible());
}

struct DespawnCase {
    int type;
    int distance;  // ahead of the player, 1/100 units
    bool freed;
};

class TrackObjectDespawn : public TrackObjectUpdate, public ::testing::WithParamInterface<DespawnCase> {};

TEST_P(TrackObjectDespawn, TrafficIsFreedOutsideItsRange) {
    const DespawnCase& c = GetParam();
    player();
    TrackObject& traffic = slot();
    ASSERT_TRUE(traffic.init(c.type));
    // Multiplying before dividing keeps the hundredths: -701 places the object 7.01 behind. The
    // product fits an int for distances below 32768, far above the 5000 used here.
    traffic.setLocation(100 * ONE + c.distance * ONE / 100, traffic.getLateralPosF());
    traffic.update(DT);
    EXPECT_EQ(traffic.isInitialised(), !c.freed);
    // Freeing a civilian must also take it out of the scene's counters, while a survivor is
    // counted exactly once. Types that are not civilian never count.
    EXPECT_EQ(scene.civCount + scene.latCivCount, c.freed ? 0 : T::isCivilian(c.type) ? 1 : 0);
}

// The pairs close in on each limit. Type 5 goes between 6.90 and 7.01 behind and between 18.90 and
// 19.10 ahead; types 6 to 9 are gone at 4.10 behind. Types 7 and 8 stay even 50 units ahead, where
// 6 and 9 are already freed at 19.10.
const DespawnCase DESPAWN_CASES[] = {
    {5, -701, true},  {5, -690, false}, {5, 1890, false}, {5, 1910, true},  {6, -410, true},
    {6, -390, false}, {6, 1910, true},  {7, -410, true},  {7, -390, false}, {7, 5000, false},
    {8, -410, true},  {8, 5000, false}, {9, -410, true},  {9, 1910, true},  {9, 0, false},
};

INSTANTIATE_TEST_SUITE_P(Distances, TrackObjectDespawn, ::testing::ValuesIn(DESPAWN_CASES),
                         [](const auto& info) {
                             // Test names cannot hold a minus sign, so the side is spelled out:
                             // type 5 at -701 becomes type5_behind701.
                             const int d = info.param.distance;
                             return "type" + std::to_string(info.param.type) +
                                    (d < 0 ? "_behind" : "_ahead") + std::to_string(std::abs(d));
                         });

TEST_F(TrackObjectUpdate, OpenTracksStopAtTheirEndWhereClosedOnesWrap) {
    for (int flags : {1, 2}) {
        scene.trackFlags = flags;
        TrackObject& rival = slot();
        ASSERT_TRUE(rival.init(T::TYPE_ENEMY));
        const int end = spline.getMaxDistance();
        // Only 0.01 before the end, so a single frame at speed 10 crosses it. Flag value 2 must
        // hold the car at the end; value 1 must carry the excess over to the start.
        rival.setLocation(end - ONE / 100, 0);
        rival.setSpeedF(10 * ONE);
        rival.updateSpline(DT);
        if (flags == 2) {
            EXPECT_EQ(rival.getSplineDistance(), end);
        } else {
            EXPECT_GT(rival.getSplineDistance(), 0);
            EXPECT_LT(rival.getSplineDistance(), ONE);
        }
    }
}

TEST_F(TrackObjectUpdate, SparksLetTheirFinishedPlayerGoAndFreeTheSlot) {
    TrackObject& sparks = slot();
    ASSERT_TRUE(sparks.init(T::TYPE_SPARKS));
    auto* anim = new AnimPlayer3D(engine().getAnimationManager3D());
    anim->setAnimating(false);
    sparks.setAnimPlayer3D(anim);  // the only reference: released by the frame that frees the slot
    sparks.update(DT);
    EXPECT_FALSE(sparks.isInitialised());
    // The pointer has to be cleared along with the release, or the free slot would keep the
    // address of a deleted player.
    EXPECT_EQ(sparks.getAnimPlayer3D(), nullptr);
}

}  // namespace

namespace {

TEST_F(TrackObjectUpdate, ASlowCarCannotSlideSidewaysThroughTheSpring) {
    player();
    for (auto [speed, moves] : {std::pair{ONE / 2, false}, {4 * ONE, true}}) {
        TrackObject& car = slot();
        ASSERT_TRUE(car.init(T::TYPE_NETWORK_ENEMY));
        car.setLocation(110 * ONE, 0);
        car.setSpeedF(speed);
        car.setTargetSpeedF(speed);
        // Both cars are pulled toward the same offset of 1.0, so the forward speed alone decides
        // whether they move sideways.
        car.setLateralTargetF(ONE);
        car.updateLateralPosition(DT);
        EXPECT_EQ(car.getLateralPosF() != 0, moves) << speed;
        EXPECT_EQ(car.getLateralSpeedF() != 0, moves) << speed;
    }
}

TEST_F(TrackObjectUpdate, OffTrackFlagsSetWithoutClearingEachOtherAndClearTogether) {
    player();
    TrackObject& car = slot();
    ASSERT_TRUE(car.init(T::TYPE_NETWORK_ENEMY));
    car.setSpeedF(0);  // no spring motion: the offset is what the test sets
    // The rows run in order on one car and depend on each other. An offset of 1.5 gives no far
    // flag in the first row but keeps it in the third, after 2.0 has set it; only the return to
    // 1.0 clears both.
    const std::tuple<int, bool, bool> steps[] = {{ONE + ONE / 2, true, false},
                                                 {2 * ONE, true, true},
                                                 {ONE + ONE / 2, true, true},
                                                 {ONE, false, false}};
    for (auto [lateral, off, far] : steps) {
        car.setLateralPosF(lateral);
        car.updateAILateralPosition(DT);
        EXPECT_EQ(car.getFlags(T::FLAG_OFF_TRACK), off) << lateral;
        EXPECT_EQ(car.getFlags(T::FLAG_FAR_OFF_TRACK), far) << lateral;
    }
}

TEST_F(TrackObjectUpdate, CrossingTrafficStaysAtItsIntersectionUntilItDies) {
    TrackObject& crossing = slot();
    ASSERT_TRUE(crossing.init(T::TYPE_LATERAL_CIVILIAN));
    crossing.setLocation(100 * ONE, 0);
    crossing.setSpeedF(5 * ONE);
    crossing.updateSpline(DT);
    EXPECT_EQ(crossing.getSplineDistance(), 100 * ONE);
    // The speed stays at 5 throughout; dying is what lets it carry the car along the track.
    crossing.startDying();
    crossing.updateSpline(DT);
    EXPECT_GT(crossing.getSplineDistance(), 100 * ONE);
}

TEST_F(TrackObjectUpdate, ANodeObjectIsPlacedAtItsWorldPosition) {
    TrackObject& prop = slot();
    ASSERT_TRUE(prop.init(T::TYPE_PROP_FIRST));
    midp::array<m3g::Node*> nodes(2);
    nodes[0] = new m3g::Group();
    nodes[1] = new m3g::Group();
    prop.setNodes(nodes);
    prop.setLocation(30 * ONE, ONE);
    prop.updateSpline(DT);
    // Runs after updateSpline, which works out the world position that is written to the nodes
    // here.
    prop.updateNodes();
    midp::array<float> m(16);
    m3g::Transform t;
    nodes[1]->getTransform(&t);
    t.get(m);
    // The matrix is stored row by row, so elements 3 and 11 are the x and z translation. Dividing
    // by 65536 turns the 16.16 position into the same units.
    EXPECT_NEAR(m[3], prop.getWorldXF() / 65536.0, 1e-3);
    EXPECT_NEAR(m[11], prop.getWorldZF() / 65536.0, 1e-3);
    // The lateral offset moves it off the centre line by one unit.
    TrackObject& centre = slot();
    ASSERT_TRUE(centre.init(T::TYPE_PROP_FIRST));
    centre.setLocation(30 * ONE, 0);
    centre.updateSpline(DT);
    EXPECT_NEAR(prop.worldDistTo(&centre), ONE, ONE / 100);
}

// Straight-line distances between objects anywhere on the map, far apart ones included.
TEST_F(TrackObjectUpdate, WorldDistancesAcrossTheWholeMap) {
    NonUniformSpline straight;
    // The nodes run from x = -200 to 200, a line of 400 units, so the farthest object, at distance
    // 390, is still on it.
    for (int i = 0; i < 5; ++i) straight.addNode((-200 + 100 * i) * ONE, 0, 0, 0, 0, 0, 0);
    straight.buildSpline(false);
    scene.spline = &straight;
    const auto placed = [&](int distance) -> TrackObject& {
        TrackObject& prop = slot();
        EXPECT_TRUE(prop.init(T::TYPE_PROP_FIRST));
        prop.setLocation(distance, 0);
        prop.updateSpline(DT);
        return prop;
    };
    TrackObject& start = placed(10 * ONE);
    // In 16.16 a square must stay below 32768. 180 squared is 32400 and just fits, while 200
    // squared is 40000 and does not, so the gaps cover both sides of that limit.
    for (int apart : {50, 180, 200, 380}) {
        TrackObject& other = placed((10 + apart) * ONE);
        EXPECT_NEAR(start.worldDistTo(&other), apart * ONE, apart * ONE / 100) << apart;  // the root to 1 %
        EXPECT_EQ(other.worldDistTo(&start), start.worldDistTo(&other));
    }
}

}  // namespace
