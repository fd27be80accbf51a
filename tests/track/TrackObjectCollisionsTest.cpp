// Contacts, canned collision animations, bumps and damage of road objects, on the scripted race
// scene at fixed steps.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "engine/tables/Event.h"
#include "framework/AnimPlayer3D.h"
#include "framework/AnimationManager3D.h"
#include "framework/MathExt.h"
#include "m3g/Group.h"
#include "tests/track/TrackObjectFixture.h"
#include "track/CarModel.h"

namespace {

using T = TrackObject;

// The pose a collision animation gives: pitch, yaw, roll, vertical offset.
using Pose = std::array<int, 4>;

// The slot freed and made an object of the type again: a test has 40 slots, as a race has.
TrackObject& renew(TrackObject& o, int type) {
    // A slot that is still in use is freed before init, and one that freed itself, such as a
    // knocked prop, is used as it is. The check on init is an EXPECT because an ASSERT can't be
    // used in a function that returns a value.
    if (o.isInitialised()) o.destroy();
    EXPECT_TRUE(o.init(type));
    return o;
}

// The order must match Pose, since the tests compare these entries by index and as a whole.
Pose pose(const TrackObject& o) {
    return {o.getCollisionPitchF(), o.getCollisionYawF(), o.getCollisionRollF(), o.getCollisionYTransF()};
}

// ---- Keyframed rows, sampled inside a segment ----

// One key as the table writes it: pitch, yaw, roll, sideways speed, vertical offset.
struct Key {
    // Doubles, so that the expected blend adds no rounding of its own. The sideways speed is 16.16
    // units per 16.16 second.
    double pitch, yaw, roll, side, y;
};

// One point inside one segment of a row. The keys are written for side 1, and the test derives the
// mirrored values from them.
struct Sample {
    int row;
    int ms;     // the animation time, in one step (16.16 seconds: ms x 64)
    int start;  // the segment holding that time: its start and length (raw 16.16)
    int length;
    Key from, to;
};

// The segments were found by hand from the rows' durations.
const Sample SAMPLES[] = {
    {0, 100, 0, 9096, {0, 0, 0, 0, 0}, {0, 0, -5000, 0, 0}},
    {0, 400, 22192, 9000, {0, 0, 0, 0, 0}, {0, 0, 4000, 0, 0}},
    {1, 180, 9096, 4096, {0, 0, -12000, 0, 0}, {0, 0, -12000, 0, 0}},
    {1, 600, 31192, 10000, {0, 0, 8000, 0, 0}, {0, 0, 0, 0, 0}},
    {2, 300, 13192, 9000, {0, 0, -15000, 0, 0}, {0, 0, 0, 0, 0}},
    {2, 600, 31192, 15768, {0, 0, 10000, 0, 0}, {0, 0, 0, 0, 0}},
    {5, 100, 4096, 9096, {9000, -28000, 0, 0, 0}, {9000, -56000, 0, -90000, 0}},
    {5, 250, 13192, 5000, {9000, -56000, 0, -90000, 0}, {0, -70000, 0, -70000, 0}},
    {5, 1000, 37288, 50000, {0, -100000, 0, -30000, 0}, {0, -100000, 0, -20000, 0}},
    {6, 50, 0, 5096, {0, 0, 0, 0, 0}, {5000, 0, 0, 0, 0}},
    {6, 250, 10192, 10000, {5000, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
    {7, 200, 9096, 9096, {7000, 0, 0, 0, 0}, {4000, 0, 0, 0, 0}},
    {7, 400, 18192, 10000, {4000, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
    {8, 30, 0, 4096, {0, 0, 0, 0, 0}, {4000, -28000, 0, 0, 0}},
    {8, 800, 37288, 20000, {0, -30000, 0, -10000, 0}, {0, 0, 0, 0, 0}},
    {9, 100, 4096, 9096, {4000, -28000, 0, 0, 0}, {4000, -56000, 0, -10000, 0}},
    {9, 560, 32288, 5000, {0, -60000, 0, -10000, 0}, {0, -30000, 0, -10000, 0}},
    {10, 100, 0, 20000, {0, 0, 0, 0, 0}, {100000, -50000, 0, -180000, 25000}},
    {11, 500, 21000, 20000, {100000, -50000, 0, -100000, 25000}, {100000, -50000, 0, -100000, 0}},
    {12, 320, 20000, 1000, {100000, -50000, 0, -40000, 25000}, {100000, -50000, 0, -40000, 25000}},
    {13, 200, 0, 20000, {0, 0, 0, 0, 0}, {100000, -50000, 0, 0, 25000}},
    {14, 320, 20000, 1000, {-100000, -25000, 0, -50000, 35000}, {-120000, -30000, 0, -50000, 35000}},
    {14, 600, 21000, 20000, {-120000, -30000, 0, -50000, 35000}, {-180000, -45000, 0, -50000, 0}},
    {15, 100, 0, 15000, {0, 0, 0, 0, 0}, {-160000, -5000, 0, -50000, 40000}},
    {15, 400, 16000, 20000, {-200000, -6000, 0, -50000, 40000}, {-300000, -7500, 0, -50000, 0}},
};

// With f from 0 to 1 this runs from one key to the next. Row 5 at 100 ms is time 6400, so f =
// (6400 - 4096) / 9096 = 0.253 and the yaw is -28000 - 28000 x 0.253, about -35090.
double blend(double from, double to, double f) {
    return from + (to - from) * f;
}

// Each sample is reached in a single step from a fresh start, so the row has to find the right
// segment even when the step jumps over earlier ones.
TEST_F(TrackObjectFixture, KeyframedRowsBlendLinearlyBetweenTheirKeysOnBothSides) {
    bool sampled[T::CANIM_COUNT] = {};
    TrackObject& car = slot();
    for (const Sample& s : SAMPLES) {
        sampled[s.row] = true;
        for (int side : {1, 0}) {
            SCOPED_TRACE("row " + std::to_string(s.row) + " at " + std::to_string(s.ms) + " ms, side " +
                         std::to_string(side));
            renew(car, T::TYPE_ENEMY);
            // Starts at lateral position 0, because the sideways check below compares the absolute
            // position.
            car.setLocation(50 * ONE, 0);
            car.playBumpAnim(s.row, side);
            car.updateCollision(s.ms);
            const double time = s.ms * 64.0;
            // These two checks guard the hand-made table: a sample outside its segment would give
            // an f outside 0 to 1 and a meaningless expected pose.
            ASSERT_GE(time, s.start);
            ASSERT_LT(time, s.start + s.length);
            const double f = (time - s.start) / s.length;
            // Side 0 flips yaw, roll and sideways motion. Pitch and vertical offset are the same
            // on both sides, so they are compared without m.
            const double m = side == 0 ? -1 : 1;  // mirrored: yaw, roll and sideways motion
            const Pose p = pose(car);
            // Within the rounding of a 16.16 fraction of the largest step (0.16).
            EXPECT_NEAR(p[0], blend(s.from.pitch, s.to.pitch, f), 4);
            EXPECT_NEAR(p[1], m * blend(s.from.yaw, s.to.yaw, f), 4);
            EXPECT_NEAR(p[2], m * blend(s.from.roll, s.to.roll, f), 4);
            EXPECT_NEAR(p[3], blend(s.from.y, s.to.y, f), 4);
            // The step moves the car sideways at the target key's speed.
            EXPECT_NEAR(car.getLateralPosF(), m * s.to.side * time / ONE, 2);
            EXPECT_TRUE(car.isAnimatingCollision());
            EXPECT_EQ(car.getCollisionAnim(), s.row);
        }
    }
    // Keeps SAMPLES complete: a row longer than one entry must have a sample, and a row of length
    // 1 must have none. Rows 3, 4 and 16 to 19, which play on the rig, are the ones left out
    // above, so a new keyframed row fails here until it gets a sample.
    for (int row = 0; row < T::CANIM_COUNT; ++row) {
        EXPECT_EQ(sampled[row], T::CANIMS_LENGTHS[row] != 1) << "row " << row;
    }
}

// Row 5 moves an enemy by a negative amount on side 1. The oncoming car gets the same size of step
// with the opposite sign: 90000 x 6400 / 65536, about +8789.
TEST_F(TrackObjectFixture, AReversingCarSlidesTheOtherWay) {
    TrackObject& car = slot();
    ASSERT_TRUE(car.init(T::TYPE_CIVILIAN_ONCOMING));
    // The car is left where init put it, so the slide is measured as a difference.
    const int lateral = car.getLateralPosF();
    car.playBumpAnim(5, 1);
    car.updateCollision(100);  // toward sideways speed -90000
    EXPECT_NEAR(car.getLateralPosF() - lateral, 90000.0 * 6400 / ONE, 2);
}

TEST_F(TrackObjectFixture, AKeyframedRowEndsOnItsLastKeyAndAKnockedPropIsFreed) {
    for (int side : {1, 0}) {
        TrackObject& car = slot();
        ASSERT_TRUE(car.init(T::TYPE_ENEMY));
        car.playBumpAnim(5, side);
        // 1400 ms is 89600 in animation time, which passes the whole row in one step. The pose
        // must then be the last key itself and not a blend run on beyond it.
        car.updateCollision(1400);  // past 87288
        const int m = side == 0 ? -1 : 1;
        // The row is over, yet its last pose is still there: only the recentering flag is set at
        // this point, and the angles are not reset.
        EXPECT_EQ(pose(car), (Pose{0, m * -100000, 0, 0})) << side;
        EXPECT_FALSE(car.isAnimatingCollision());
        EXPECT_TRUE(car.getFlags(T::FLAG_RECENTERING));
        EXPECT_EQ(car.getCollisionAnim(), -1);
    }
    // A car that plays a prop's row keeps its pitch when mirrored, as during the row.
    TrackObject& tilted = slot();
    ASSERT_TRUE(tilted.init(T::TYPE_ENEMY));
    // The last key of row 14 has yaw -45000 and pitch -180000. Side 0 turns the yaw to +45000 and
    // must leave the pitch negative.
    tilted.playBumpAnim(14, 0);
    tilted.updateCollision(700);  // past 41000
    EXPECT_EQ(pose(tilted), (Pose{-180000, 45000, 0, 0}));

    TrackObject& prop = slot();
    ASSERT_TRUE(prop.init(T::TYPE_PROP_FIRST + 3));
    prop.setLocation(60 * ONE, ONE);
    scene.calls.clear();
    prop.hitObstacle(1);
    // hitObstacle picks the row itself, so the test accepts any prop row and reads back which one
    // it got, as the row decides the length expected below.
    const int row = prop.getCollisionAnim();
    EXPECT_GE(row, T::CANIM_PROP_FIRST);
    EXPECT_LE(row, T::CANIM_PROP_LAST);
    EXPECT_FALSE(prop.canCollide());
    int frames = 0;
    // The limit of 100 frames keeps a prop that is never freed from hanging the test. The exact
    // frame count is checked afterwards.
    while (prop.isInitialised() && frames < 100) {
        prop.update(FakeRaceScene::FRAME_MS);
        ++frames;
    }
    EXPECT_FALSE(prop.isInitialised());
    // Rows 10 to 15 last 0.63 or 0.55 s: freed in the frame that passes the last key.
    const int length = row == 15 ? 36000 : 41000;
    // The division gives the whole frames that fit in the row, and the next one passes its end.
    // With frames of 40 ms, for example, a step is 2560, 41000 / 2560 is 16, and the prop would go
    // in frame 17.
    EXPECT_EQ(frames, length / (FakeRaceScene::FRAME_MS * 64) + 1);
    EXPECT_EQ(scene.count("destroyTrackObjectAssets"), 1);
}

// ---- Bumps: what is ignored, the braking, the stop phase ----

TEST_F(TrackObjectFixture, SpinOutsAndFlipsAreNotInterruptedAndOnlyKindsZeroAndOneRestart) {
    // A second bump arrives while a first is playing, and plays says whether it takes over.
    struct Case {
        int playing, kind;
        bool plays;
    };
    // Rows 3, 4, 16 and 17 refuse every new kind tried here. Over the other rows a different kind
    // takes over, while the same kind starts again only if it is 0 or 1. Row 18 is a rig row too
    // but can be replaced, as the pair 18 then 3 shows.
    const Case cases[] = {
        {3, 0, false}, {4, 1, false}, {16, 6, false}, {17, 2, false},  {3, 3, false},
        {0, 0, true},  {1, 1, true},  {2, 2, false},  {5, 5, false},   {7, 7, false},
        {2, 1, true},  {6, 7, true},  {18, 3, true},  {19, 19, false}, {8, 0, true},
    };
    // 200 ms is short enough that each first row is still playing when the second bump comes,
    // which the ASSERT below confirms.
    constexpr int FIRST_MS = 200, STEP_MS = 10;
    TrackObject& car = slot();
    TrackObject& reference = slot();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.playing) + " then " + std::to_string(c.kind));
        renew(car, T::TYPE_ENEMY);
        car.playBumpAnim(c.playing, 1);
        car.updateCollision(FIRST_MS);
        ASSERT_EQ(car.getCollisionAnim(), c.playing);
        car.playBumpAnim(c.kind, 1);
        car.updateCollision(STEP_MS);
        // The same pose as a car that just started the new kind, or that kept the first one.
        renew(reference, T::TYPE_ENEMY);
        // The row number alone can't tell a restart of the same kind from a bump that was ignored.
        // The pose can: a restarted row stands at 10 ms, an ignored bump leaves it at 210 ms.
        if (c.plays) {
            reference.playBumpAnim(c.kind, 1);
            reference.updateCollision(STEP_MS);
        } else {
            reference.playBumpAnim(c.playing, 1);
            // One step of 210 ms stands for the 200 and 10 ms steps of the other car. This works
            // because the pose follows from the summed time and not from the number of steps.
            reference.updateCollision(FIRST_MS + STEP_MS);
        }
        EXPECT_EQ(car.getCollisionAnim(), c.plays ? c.kind : c.playing);
        EXPECT_EQ(pose(car), pose(reference));
    }
}

TEST_F(TrackObjectFixture, BumpKindsBrakeByTheirTable) {
    struct Case {
        int before;  // a kind already playing, or -1
        int kind;
        int braking;  // 16.16 per second
    };
    // Kinds 6 and 10 bring no braking of their own. Kind 6 after 2, 16 after 14 and 18 after 15
    // keep what the earlier bump set, and so does 3 then 0, where the second bump is ignored.
    const Case cases[] = {
        {-1, 0, 0},         {-1, 1, ONE / 2},   {-1, 2, ONE / 2},    {-1, 3, 3 * ONE / 2},
        {-1, 14, 20 * ONE}, {-1, 15, 30 * ONE}, {-1, 6, 0},          {2, 6, ONE / 2},
        {14, 16, 20 * ONE}, {15, 18, 30 * ONE}, {3, 0, 3 * ONE / 2}, {-1, 10, 0},
    };
    constexpr int SPEED = 4 * ONE;
    constexpr int DT = 16;
    TrackObject& car = slot();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.before) + " then " + std::to_string(c.kind));
        renew(car, T::TYPE_ENEMY);
        // The speed-up flag is cleared and the last collision put far in the past, so that only
        // the braking is left to change the speed below.
        car.unsetFlags(T::FLAG_AI_SPEEDUP);
        car.setTimeSinceLastCollision(100000);
        if (c.before >= 0) car.playBumpAnim(c.before, 1);
        // Set after the earlier bump, because a spin-out raises the speed. That is why the case 3
        // then 0 still starts from SPEED.
        car.setSpeedF(SPEED);
        car.setTargetSpeedF(SPEED);
        car.playBumpAnim(c.kind, 1);
        // 85197 is 1.3 x 65536 rounded, so 4.0 becomes 340788.
        const int start = c.kind == 3 ? 4 * 85197 : SPEED;  // a spin-out starts at 1.3 x the speed
        EXPECT_EQ(car.getSpeedF(), start);
        // The target follows the raised speed, so that updateSpeed has no gap to close and the
        // whole difference is braking.
        car.setTargetSpeedF(start);
        car.updateSpeed(DT);
        // DT << 6 turns 16 ms into 1024. Braking of ONE / 2 then takes off 32768 x 1024 / 65536 =
        // 512, and 20 x ONE takes off 20480.
        EXPECT_EQ(car.getSpeedF(), start - MathExt::Fmul(c.braking, DT << 6));
    }
}

// Before the stop start the speed holds, between start and end it falls at every step, and at the
// stop end it is exactly 0.
TEST_F(TrackObjectFixture, TheStopPhaseRunsTheSpeedDownToZeroExactlyAtTheStopEnd) {
    struct Case {
        int kind;
        int stopStart, stopEnd;  // 16.16 seconds
    };
    // Kinds 3 and 4 slow from the first step. Kind 16 has start and end at the same time, so it
    // keeps its speed for 63 steps and drops to 0 in the 64th. Kind 18 holds through step 19
    // (38912) and is slower from step 20 (40960).
    const Case cases[] = {{3, 0, 98304}, {4, 0, 98304}, {16, 131072, 131072}, {18, 39321, 163840}};
    constexpr int DT = 32;  // 2048: every stop end is a whole number of steps
    TrackObject& car = slot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        renew(car, T::TYPE_ENEMY);
        car.setSpeedF(6 * ONE);
        car.playBumpAnim(c.kind, 1);
        // Read after the bump has started, since kind 3 raises the speed it is given.
        const int initial = car.getSpeedF();
        int before = initial;
        for (int time = DT * 64; time <= c.stopEnd; time += DT * 64) {
            car.updateCollision(DT);
            const int speed = car.getSpeedF();
            // Tested first, because for kind 16 the end is also the start and the speed must
            // already be 0 there.
            if (time >= c.stopEnd) {
                ASSERT_EQ(speed, 0);
            } else if (time < c.stopStart) {
                ASSERT_EQ(speed, initial) << time;
            } else {
                ASSERT_GT(speed, 0) << time;
                ASSERT_LT(speed, before) << time;
                // Halfway, at 49152 of 98304, half the initial speed must be left, within 0.2
                // percent. Kind 18 begins later, and for it only the steady fall is checked.
                if (c.stopStart == 0) {  // linear from the start: the share of the time left
                    ASSERT_NEAR(speed, static_cast<double>(initial) * (c.stopEnd - time) / c.stopEnd,
                                initial / 500)
                        << time;
                }
            }
            before = speed;
        }
        // Without a model there is no rig to wait for: the row ends at its stop end.
        EXPECT_FALSE(car.isAnimatingCollision());
        EXPECT_EQ(car.getCollisionAnim(), -1);
        // One more step after the end must neither bring the speed back nor push it below 0.
        car.updateCollision(DT);
        EXPECT_EQ(car.getSpeedF(), 0);
    }
}

TEST_F(TrackObjectFixture, ABumpCutShortLeavesNoRowBehind) {
    TrackObject& car = slot();
    ASSERT_TRUE(car.init(T::TYPE_ENEMY));
    car.playBumpAnim(2, 1);
    // A negative speed makes the next update end the bump early, long before the row's last key.
    car.setSpeedF(-ONE);
    car.updateCollision(FakeRaceScene::FRAME_MS);
    EXPECT_FALSE(car.isAnimatingCollision());
    EXPECT_EQ(car.getCollisionAnim(), -1);
    // Kind 2 does not restart over itself, so this second bump plays only if the cut-short row was
    // really cleared.
    car.playBumpAnim(2, 1);
    EXPECT_TRUE(car.isAnimatingCollision());
    EXPECT_EQ(car.getCollisionAnim(), 2);
    // A spin-out whose rig is taken for another animation no longer blocks bumps.
    car.playBumpAnim(T::CANIM_SPIN_OUT_A, 1);
    car.startAnimRig(28, 128);
    EXPECT_EQ(car.getCollisionAnim(), -1);
    EXPECT_FALSE(car.isSpinningOut());
    // While the spin-out counted as playing this bump would have been ignored, so it shows that
    // the block is gone.
    car.playBumpAnim(1, 1);
    EXPECT_EQ(car.getCollisionAnim(), 1);
}

// The crash starts from the worst case: a boost running and the body tilted by an earlier bump.
TEST_F(TrackObjectFixture, ADramaticCrashStraightensTheCarAndFlipsIt) {
    TrackObject& player = slot();
    ASSERT_TRUE(player.init(T::TYPE_PLAYER));
    scene.playerCar = &player;
    player.turnBoostOn();
    // After 100 ms row 0 has rolled the car to about -3518 (6400 / 9096 of -5000). Without that
    // tilt the zero pose checked below would prove nothing.
    player.playBumpAnim(0, 1);
    player.updateCollision(100);
    ASSERT_NE(player.getCollisionRollF(), 0);
    // Cleared so that the count of stopped boosts covers the crash alone.
    scene.calls.clear();
    player.startDramaticCrash(T::CANIM_FLIP_A);
    EXPECT_EQ(pose(player), (Pose{0, 0, 0, 0}));
    EXPECT_TRUE(player.isCrashing());
    EXPECT_TRUE(player.getFlags(T::FLAG_RIG_COLLISION));
    EXPECT_EQ(player.getCollisionAnim(), T::CANIM_FLIP_A);
    EXPECT_FALSE(player.isBoosting());
    EXPECT_EQ(scene.count("playerStoppedBoost"), 1);
}

TEST_F(TrackObjectFixture, AModellessPlayerBlinksAfterASpinOutAndTheSoundLevelsComeBack) {
    TrackObject& player = slot();
    ASSERT_TRUE(player.init(T::TYPE_PLAYER));
    scene.playerCar = &player;
    // A level that matches none of the expected ones. The end of the spin-out sets fixed levels,
    // 1.0 for group 3 and 0.75 for the rest, and does not return to what was set before.
    for (int group = 0; group < 12; ++group) sounds.setGroupVolume(group, 0.25f);
    player.playBumpAnim(4, 0);
    // 48 steps of 32 ms add up to 98304 in animation time, exactly the stop end of kind 4, so the
    // last call is the one that ends the row.
    for (int i = 0; i < 48; ++i) player.updateCollision(32);  // 1.5 s
    EXPECT_EQ(player.getBlinkTime(), T::BLINK_TIME);
    EXPECT_TRUE(player.getFlags(T::FLAG_RECENTERING));
    EXPECT_FALSE(player.getFlags(T::FLAG_RIG_COLLISION | T::FLAG_CANNED_COLLISION));
    for (int group = 0; group < 12; ++group)
        EXPECT_FLOAT_EQ(sounds.getGroupVolume(group), group == 3 ? 1.0f : 0.75f) << group;
}

// ---- Rig rows on a real car model ----

class TrackObjectRigCollision : public TrackObjectFixture {
protected:
    // The shared data has to be loaded before the car model is built and given to the player.
    void SetUp() override {
        TrackObjectFixture::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so this one has to
        // check and leave by itself.
        if (HasFatalFailure()) return;
        AppEngine& engine = *AppEngine::getCanvas();
        ASSERT_TRUE(engine.loadTunershopData());
        ASSERT_TRUE(AppEngine::initAppearanceLibrary());
        ASSERT_TRUE(engine.getAnimationManager3D().loadAnimFile(engine.getResourceManager()));
        model = new CarModel();
        model->loadInGameCar(2);
        player = &slot();
        ASSERT_TRUE(player->init(T::TYPE_PLAYER));
        scene.playerCar = player;
        player->setCarModel(model);
        // The tests read the rig through this pointer without a check of their own.
        ASSERT_NE(model->getAnimRig(), nullptr);
    }
    void TearDown() override {
        // Takes the model off the car while the scene still exists. The player is null if SetUp
        // stopped early.
        if (player) player->setCarModel(nullptr);
        TrackObjectFixture::TearDown();
    }
    CarModel* model = nullptr;
    TrackObject* player = nullptr;
};

TEST_F(TrackObjectRigCollision, ASpinOutPlaysOnTheRigUntilItStopsThenThePlayerBlinks) {
    for (int group = 0; group < 12; ++group) sounds.setGroupVolume(group, 0.25f);
    player->setSpeedF(4 * ONE);
    player->playBumpAnim(3, 1);
    ASSERT_TRUE(model->isAnimRigAnimating());
    EXPECT_EQ(model->getAnimRig()->m_range, 21);
    int frames = 0;
    // Runs until the rig stops, with a limit so that a rig that never ends fails the test and does
    // not hang it.
    while (model->isAnimRigAnimating() && frames < 500) {
        // The rig moves first and the collision second. In the frame where the rig stops,
        // updateCollision therefore already sees it stopped and ends the row, which the checks
        // after the loop rely on.
        player->updateAnimRig(FakeRaceScene::FRAME_MS);
        player->playBumpAnim(1, 1);  // ignored until the spin-out ends
        ASSERT_EQ(player->getCollisionAnim(), 3);
        player->updateCollision(FakeRaceScene::FRAME_MS);
        ++frames;
    }
    ASSERT_LT(frames, 500);
    // The rig must run at least as long as the stop phase, or the speed could not be expected to
    // have reached 0 when the loop ends.
    ASSERT_GE(frames * FakeRaceScene::FRAME_MS * 64, T::BUMPANIM_SPINOUT_STOPTIME);
    // The frame the rig stops in ends the row: recentering, the blink and the sound levels.
    EXPECT_EQ(player->getCollisionAnim(), -1);
    EXPECT_TRUE(player->getFlags(T::FLAG_RECENTERING));
    EXPECT_EQ(player->getBlinkTime(), T::BLINK_TIME);
    EXPECT_FLOAT_EQ(sounds.getGroupVolume(3), 1.0f);
    EXPECT_FLOAT_EQ(sounds.getGroupVolume(0), 0.75f);
    // The stop phase ran out at the spin-out's stop end.
    EXPECT_EQ(player->getSpeedF(), 0);
}

TEST_F(TrackObjectRigCollision, RigRowsStartTheirRigAnimations) {
    const int rows[][2] = {{3, 21}, {4, 20}, {16, 16}, {17, 18}, {18, 59}, {19, 58}};
    for (const auto& r : rows) {
        // Rows 3, 4, 16 and 17 refuse to be interrupted, so the row playing from the pass before
        // is cleared by hand.
        player->setCollisionAnim(-1);
        player->playBumpAnim(r[0], 0);
        EXPECT_EQ(model->getAnimRig()->m_range, r[1]) << r[0];
        EXPECT_TRUE(player->getFlags(T::FLAG_RIG_COLLISION | T::FLAG_CANNED_COLLISION));
        EXPECT_TRUE(model->isAnimRigAnimating());
    }
}

// ---- Contacts ----

TEST_F(TrackObjectFixture, ACivilianHitInABountyEventScoresOnceAndBrakesToItsDeath) {
    // The object that hits is also the scene's player car.
    TrackObject& other = slot();
    ASSERT_TRUE(other.init(T::TYPE_PLAYER));
    scene.playerCar = &other;
    TrackObject& civ = slot();
    for (int eventType : {Event::TYPE_BOUNTY, Event::TYPE_CIRCUIT}) {
        for (int type : {T::TYPE_CIVILIAN, T::TYPE_CIVILIAN_PARKED, T::TYPE_LATERAL_CIVILIAN}) {
            SCOPED_TRACE(std::to_string(eventType) + " " + std::to_string(type));
            scene.eventType = eventType;
            scene.calls.clear();
            renew(civ, type);
            // Any value other than 0, so that the reset by the collision shows.
            civ.setTimeSinceLastCollision(900);
            civ.onCollision(&other);
            // The second hit finds the car already dying and must not score again.
            civ.onCollision(&other);
            EXPECT_EQ(scene.count("addBountyScore"), eventType == Event::TYPE_BOUNTY ? 1 : 0);
            // Outside the bounty event the list of calls may be empty, so its last entry is read
            // only here. The score call carries the type of the car that was hit.
            if (eventType == Event::TYPE_BOUNTY) {
                EXPECT_EQ(scene.calls.back().values, std::vector<double>{static_cast<double>(type)});
            }
            EXPECT_EQ(civ.getState(), T::STATE_DYING);
            EXPECT_EQ(civ.getTargetSpeedF(), 0);
            EXPECT_TRUE(civ.isBraking());
            EXPECT_EQ(civ.getBrakingF(), 20 * ONE);
            EXPECT_EQ(civ.getBrakingIncF(), 8 * ONE);
            EXPECT_EQ(civ.getTimeSinceLastCollision(), 0);
            EXPECT_EQ(civ.getLatestCollisionObject(), &other);
        }
    }
}

TEST_F(TrackObjectFixture, AHostileOrRivalStopsSteeringThroughTheCarItHit) {
    struct Case {
        int type;
        int lateral, target, otherLateral;
        int expectedTarget;
    };
    // The target is pulled back to the other car's lateral position only if it lies beyond it:
    // with the car at 0, a target of -1 and the other at -0.5, it becomes -0.5, while -0.25 stays.
    const Case cases[] = {
        {T::TYPE_ENEMY, 0, -ONE, -ONE / 2, -ONE / 2},      // other on the left, target beyond it
        {T::TYPE_ENEMY, 0, -ONE / 4, -ONE / 2, -ONE / 4},  // target short of it: kept
        {T::TYPE_COP, 0, ONE, ONE / 2, ONE / 2},           // other on the right
        {T::TYPE_COP, 0, ONE / 4, ONE / 2, ONE / 4},
        {T::TYPE_ATTACKER_FIRST, 0, ONE, 0, 0},    // level counts as on the right
        {T::TYPE_CIVILIAN, 0, ONE, ONE / 2, ONE},  // traffic steers on
        {T::TYPE_PLAYER, 0, ONE, ONE / 2, ONE},
    };
    TrackObject& other = slot();
    // The other car serves only as a position, so its type doesn't matter to the result.
    ASSERT_TRUE(other.init(T::TYPE_UNUSED));
    TrackObject& car = slot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        other.setLateralPosF(c.otherLateral);
        renew(car, c.type);
        car.setLateralPosF(c.lateral);
        car.setLateralTargetF(c.target);
        car.onCollision(&other);
        EXPECT_EQ(car.getLateralTargetF(), c.expectedTarget);
        // An enemy holds its lane after any hit, also when its target was short of the other car
        // and stayed as it was.
        if (c.type == T::TYPE_ENEMY) {
            EXPECT_EQ(car.getLaneHoldTime(), T::ENEMY_HIT_LANE_HOLD);
        }
    }
}

TEST_F(TrackObjectFixture, APlayerHitStopsOnlyARunningSlipstreamBoost) {
    TrackObject& player = slot();
    ASSERT_TRUE(player.init(T::TYPE_PLAYER));
    for (int state : {0, 1, 2}) {
        scene.slipstreamState = state;
        scene.calls.clear();
        // The player's collision is also reported without another object, so onCollision has to
        // cope with null here.
        player.onCollision(nullptr);
        EXPECT_EQ(scene.count("stopSlipstreaming"), state == 2 ? 1 : 0) << state;
    }
}

// Gives the object one scene node, rendering or not.
void showNode(TrackObject& o, bool rendering) {
    midp::array<m3g::Node*> nodes(1);
    nodes[0] = new m3g::Group();
    nodes[0]->setRenderingEnable(rendering);
    o.setNodes(nodes);
}

TEST_F(TrackObjectFixture, WhatCanCollideAndWhatGivesAWake) {
    TrackObject& player = slot();
    ASSERT_TRUE(player.init(T::TYPE_PLAYER));
    scene.playerCar = &player;
    // The setup is a plain function pointer, so the lambdas below can't capture anything.
    struct Case {
        const char* what;
        int type;
        void (*setUp)(TrackObject&);
        bool collides, wake;
    };
    // Collision and wake are decided separately. A hidden first node stops both, but an object
    // with no nodes still collides. The visible flag and the no-collision flag stop contacts and
    // leave the wake alone.
    const Case cases[] = {
        {"fast shown rival", T::TYPE_ENEMY, [](TrackObject& o) { showNode(o, true); }, true, true},
        {"hidden first node", T::TYPE_ENEMY, [](TrackObject& o) { showNode(o, false); }, false, false},
        {"nothing to show", T::TYPE_ENEMY, [](TrackObject&) {}, true, false},
        {"slow", T::TYPE_ENEMY,
         [](TrackObject& o) {
             showNode(o, true);
             // The limit itself is not enough for a wake; the one raw unit above it that the loop
             // sets is.
             o.setSpeedF(T::SLIPSTREAM_MIN_SPEED_F);
         },
         true, false},
        {"oncoming", T::TYPE_CIVILIAN_ONCOMING, [](TrackObject& o) { showNode(o, true); }, true, false},
        {"not visible", T::TYPE_ENEMY,
         [](TrackObject& o) {
             showNode(o, true);
             o.setVisible(false);
         },
         false, true},
        {"no collision", T::TYPE_ENEMY,
         [](TrackObject& o) {
             showNode(o, true);
             o.setFlags(T::FLAG_NO_COLLISION);
         },
         false, true},
        {"dead cop", T::TYPE_COP,
         [](TrackObject& o) {
             showNode(o, true);
             o.stateTransition(T::STATE_DEAD);  // stops it, too
         },
         false, false},
        {"dying cop", T::TYPE_COP,
         [](TrackObject& o) {
             showNode(o, true);
             o.stateTransition(T::STATE_DYING);
         },
         true, true},
        {"chopper", T::TYPE_CHOPPER, [](TrackObject& o) { showNode(o, true); }, false, false},
        {"line marker", T::TYPE_LINE_MARKER, [](TrackObject& o) { showNode(o, true); }, false, false},
        {"prop", T::TYPE_PROP_FIRST, [](TrackObject& o) { showNode(o, true); }, true, false},
        {"knocked prop", T::TYPE_PROP_FIRST,
         [](TrackObject& o) {
             showNode(o, true);
             o.hitObstacle(1);
         },
         false, false},
        {"the player", T::TYPE_PLAYER, [](TrackObject& o) { showNode(o, true); }, true, false},
        {"free slot", T::TYPE_ENEMY, [](TrackObject& o) { o.destroy(); }, false, false},
    };
    TrackObject& o = slot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        renew(o, c.type);
        o.setVisible(true);
        // Visibility and speed are set before the case's own setup, so that a case can override
        // them.
        o.setSpeedF(T::SLIPSTREAM_MIN_SPEED_F + 1);
        c.setUp(o);
        EXPECT_EQ(o.canCollide(), c.collides);
        EXPECT_EQ(o.causesSlipstream(), c.wake);
    }
}

// ---- Damage ----

TEST_F(TrackObjectFixture, AnObjectWithHealthValueZeroInTheTableTakesNoDamageAndHealthStopsAtZero) {
    AppEngine& engine = *AppEngine::getCanvas();
    midp::array<signed char> table = engine.loadBlock(58);  // objects.bin: a count, 19-byte rows
    constexpr int ROW = 19, HEALTH = 11;                    // the health value: big-endian 16.16
    // An ASSERT inside this lambda leaves only the lambda, not the test.
    auto setHealth = [&](int type, int value) {
        // The 1 skips the count byte at the front. The health of type 2, for example, would start
        // at 1 + 2 x 19 + 11 = 50.
        const int at = 1 + type * ROW + HEALTH;
        ASSERT_GE(table.length, at + 4);
        // Highest byte first, with shifts of 24, 16, 8 and 0: ONE is written as 0, 1, 0, 0.
        for (int i = 0; i < 4; ++i) table[at + i] = static_cast<signed char>(value >> (24 - 8 * i));
    };
    setHealth(T::TYPE_CIVILIAN, 0);
    setHealth(T::TYPE_CIVILIAN_PARKED, ONE);
    // The changed table has to be loaded before the objects below are made from it.
    ASSERT_TRUE(engine.loadObjectData(table));
    ASSERT_EQ(engine.getObjectHealthMultiplier(T::TYPE_CIVILIAN), 0);
    ASSERT_EQ(engine.getObjectHealthMultiplier(T::TYPE_CIVILIAN_PARKED), ONE);

    TrackObject& solid = slot();
    ASSERT_TRUE(solid.init(T::TYPE_CIVILIAN));
    // With a multiplier of 0 even 80 of 100 points take nothing away, and the object must not
    // count as a wreck.
    solid.inflictDamage(80 * ONE);
    EXPECT_EQ(solid.getHealthPercentageF(), T::FULL_HEALTH_PERCENTAGE);
    EXPECT_FALSE(solid.hasZeroHealth());

    // Health value 1.0: damage counts just under in full (x 0xFFFF / 0x10000), and a wreck hit
    // again stays at 0.
    TrackObject& parked = slot();
    ASSERT_TRUE(parked.init(T::TYPE_CIVILIAN_PARKED));
    parked.inflictDamage(60 * ONE);
    // 6553600 - 60 x 65535 = 2621500, which is 60 raw units above 40.0.
    EXPECT_EQ(parked.getHealthPercentageF(), 100 * ONE - 60 * 0xFFFF);
    // 80 points against the 40 left would go negative, so the result is held at 0.
    parked.inflictDamage(80 * ONE);
    EXPECT_EQ(parked.getHealthPercentageF(), 0);
    parked.inflictDamage(80 * ONE);
    EXPECT_EQ(parked.getHealthPercentageF(), 0);
    EXPECT_TRUE(parked.hasZeroHealth());
}

// The smallest health values scale damage as far as it goes: any hit wrecks, none heals.
TEST_F(TrackObjectFixture, TheSmallestHealthValuesWreckAtAnyHit) {
    AppEngine& engine = *AppEngine::getCanvas();
    midp::array<signed char> table = engine.loadBlock(58);
    constexpr int ROW = 19, HEALTH = 11;
    // Raw values close to 0. A reciprocal of raw 1 would be 65536.0, more than a signed 16.16
    // number can hold, so these show whether the multiplier stays within range.
    for (int value : {1, 2, 0x100}) {
        const int at = 1 + T::TYPE_CIVILIAN_PARKED * ROW + HEALTH;
        ASSERT_GE(table.length, at + 4);
        for (int i = 0; i < 4; ++i) table[at + i] = static_cast<signed char>(value >> (24 - 8 * i));
        ASSERT_TRUE(engine.loadObjectData(table));
        for (int damage : {ONE, 80 * ONE}) {
            // A new slot for each pass, six in all, so every hit lands on an object with full
            // health.
            TrackObject& parked = slot();
            ASSERT_TRUE(parked.init(T::TYPE_CIVILIAN_PARKED));
            // A multiplier that wrapped to a negative value would turn damage into healing.
            EXPECT_GT(parked.getHealthMultiplierF(), 0) << value;
            parked.inflictDamage(damage);
            EXPECT_EQ(parked.getHealthPercentageF(), 0) << value << " " << damage;
        }
    }
}

}  // namespace
