// The frame step: contact latching, blinking, despawning by distance, the spline's ends and the
// spark's end.
#include <gtest/gtest.h>

#include "framework/AnimPlayer3D.h"
#include "tests/track/TrackObjectFixture.h"

namespace {

using T = TrackObject;
constexpr int ONE = 1 << 16;
constexpr int DT = FakeRaceScene::FRAME_MS;

class TrackObjectUpdate : public TrackObjectFixture {
protected:
    // The player car at distance 100 on the loop, standing.
    TrackObject& player() {
        TrackObject& car = slot();
        EXPECT_TRUE(car.init(T::TYPE_PLAYER));
        car.setLocation(100 * ONE, 0);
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
    rival.setFlags(T::FLAG_CRASHING | T::FLAG_RECENTERING);
    rival.update(DT);
    ASSERT_EQ(rival.getBlinkTime(), T::BLINK_TIME);
    EXPECT_FALSE(rival.isCrashing());
    int frames = 0;
    for (int time = T::BLINK_TIME; time > 0; time -= DT, ++frames) {
        rival.update(DT);
        const bool shown = time - DT <= 0 || time % 360 > 180;
        ASSERT_EQ(rival.isVisible(), shown) << "blink time " << time;
    }
    EXPECT_EQ(frames, 27);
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
    traffic.setLocation(100 * ONE + c.distance * ONE / 100, traffic.getLateralPosF());
    traffic.update(DT);
    EXPECT_EQ(traffic.isInitialised(), !c.freed);
    EXPECT_EQ(scene.civCount + scene.latCivCount, c.freed ? 0 : T::isCivilian(c.type) ? 1 : 0);
}

const DespawnCase DESPAWN_CASES[] = {
    {5, -701, true},  {5, -690, false}, {5, 1890, false}, {5, 1910, true},  {6, -410, true},
    {6, -390, false}, {6, 1910, true},  {7, -410, true},  {7, -390, false}, {7, 5000, false},
    {8, -410, true},  {8, 5000, false}, {9, -410, true},  {9, 1910, true},  {9, 0, false},
};

INSTANTIATE_TEST_SUITE_P(Distances, TrackObjectDespawn, ::testing::ValuesIn(DESPAWN_CASES),
                         [](const auto& info) {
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
    EXPECT_EQ(sparks.getAnimPlayer3D(), nullptr);
}

}  // namespace
