// The driving AI: the rivals' target speed and lanes, their nitro, the tutorial rival, traffic
// (stops, braking, lane changes, the pass-by whoosh), cross traffic and the avoidance all of them
// share.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/tables/Event.h"
#include "framework/MathExt.h"
#include "media/SoundFiles.h"
#include "tests/track/TrackObjectFixture.h"
#include "tests/track/TrackObjectTestAccess.h"
#include "track/CarModel.h"

namespace {

using T = TrackObject;
using A = TrackObjectTestAccess;
// Distances, speeds, lateral positions and difficulties here are 16.16 fixed point, so ONE is 1.0.
// Times are plain milliseconds.
constexpr int ONE = 1 << 16;
// One frame is 40 ms: the expected frame counts below rest on it, such as 75 frames for 3000 ms
// and 101 frames between nitro rolls.
constexpr int DT = FakeRaceScene::FRAME_MS;

// Turns a decimal into 16.16 by cutting off the fraction: F(0.1) is 6553, not 6554. The cast cuts
// towards zero, so -F(x) and F(-x) agree, which the mirrored left and right cases rely on.
constexpr int F(double x) {
    return static_cast<int>(x * 65536);
}

// Nodes of the test loop with something on them.
constexpr int RIGHT_CORNER_NODE = 4;  // rating +2
constexpr int LEFT_CORNER_NODE = 8;   // rating -1
constexpr int STOP_NODE = 12;         // an intersection (flag 2)

// Shared base of the AI tests. Its helpers put cars on a known loop, and the tests then write
// private fields through the access class and call one update method at a time, so the outcome
// hangs on the values written and not on frames driven before.
class TrackObjectAI : public TrackObjectFixture {
protected:
    void SetUp() override {
        TrackObjectFixture::SetUp();
        // An ASSERT that fails in the base SetUp returns from that function alone, so the failure
        // has to be looked for here before building on a half-made fixture.
        if (HasFatalFailure()) return;
        // The fixture's loop of 16 nodes (radius 40) with two corners and an intersection.
        for (int i = 0; i < 16; ++i) {
            // The nodes sit 22.5 degrees apart on a circle of radius 40, so they are roughly 15.7
            // units apart. Distance 100, where the player car is placed, falls between nodes 6 and
            // 7, clear of both corners and the intersection.
            const double a = 6.283185307179586 * i / 16;
            const int rating = i == RIGHT_CORNER_NODE ? 2 : i == LEFT_CORNER_NODE ? -1 : 0;
            const int flags = i == STOP_NODE ? 2 : 0;
            track.addNode(static_cast<int>(40 * ONE * std::cos(a)), 0,
                          static_cast<int>(40 * ONE * std::sin(a)), rating, flags, 0, 0);
        }
        track.buildSpline(true);
        // The scene gets a pointer to this fixture's own track, so the track has to be built
        // before any car is placed on it.
        scene.spline = &track;
    }

    // A distance on the given node of the loop.
    int onNode(int node) const { return track.getDistanceAtNode(node) + ONE; }

    // The player car at distance 100 of the loop, in the centre, at the given speed.
    TrackObject& player(int speed = 0) {
        // The car lives in a slot lent by the base fixture and is handed out by reference. A test
        // that calls this again in a loop gets a newly initialised player car, and the scene then
        // points to that one.
        TrackObject& car = slot();
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and do not
        // compile in a function that returns a reference.
        EXPECT_TRUE(car.init(T::TYPE_PLAYER));
        car.setLocation(100 * ONE, 0);
        car.setSpeedF(speed);
        // Has to be set before object() is called, so that cars made later find their player car.
        scene.playerCar = &car;
        return car;
    }
    // An object of the type (after the player car, so it knows it) placed and at a speed.
    TrackObject& object(int type, int distance, int lateral, int speed = 0) {
        TrackObject& o = slot();
        EXPECT_TRUE(o.init(type));
        o.setLocation(distance, lateral);
        o.setSpeedF(speed);
        // Brings the world position in line with the location just set. Tests that move the car
        // afterwards through setSplineDistance or setLateralPosF do not repeat this.
        o.updateWorldPos();
        return o;
    }
    // The next values the engine's generator gives for the draws, then the generator reseeded.
    std::vector<int> nextDraws(int count, int min, int max) {
        // Reseeding before and after makes this a look ahead: the code under test then draws the
        // same values again. It works only if that code draws in the same order and from the same
        // ranges. Tests call it, or reseed, after creating their cars, so that draws made during
        // initialisation do not shift the sequence.
        scene.reseedEngine();
        std::vector<int> draws;
        for (int i = 0; i < count; ++i) draws.push_back(engine().rand(min, max));
        scene.reseedEngine();
        return draws;
    }
    // Picks the started sounds out of the log of all sound calls, in call order. Searching
    // backwards from position 0 can match at the very start alone, so this is a prefix test.
    std::vector<std::string> plays() const {
        std::vector<std::string> result;
        for (const std::string& call : sounds.calls)
            if (call.rfind("play", 0) == 0) result.push_back(call);
        return result;
    }

    NonUniformSpline track;
};

// Guards the ground the other tests stand on: if the loop lost a corner rating or the intersection
// flag, this fails first and tells the cause apart from a fault in the AI.
TEST_F(TrackObjectAI, TheTestLoopHasItsCornersAndIntersection) {
    TrackObject& car = object(T::TYPE_ENEMY, onNode(RIGHT_CORNER_NODE), 0);
    EXPECT_EQ(car.getSplineCurvature(), 2);
    car.setSplineDistance(onNode(LEFT_CORNER_NODE));
    EXPECT_EQ(car.getSplineCurvature(), -1);
    car.setSplineDistance(onNode(STOP_NODE));
    EXPECT_EQ(car.getSplineNodeFlags() & 2, 2);
    car.setSplineDistance(onNode(0));
    EXPECT_EQ(car.getSplineCurvature(), 0);
}

// ---- the rival's target speed

struct RivalSpeedCase {
    const char* name;
    // From 0 (easy) to ONE (hard). Two rows go outside this range to show that the value is
    // clamped at both ends.
    int difficulty;
    // Positive when the player leads. The car's own field counts the other way, positive when this
    // car leads, which is why the tests store -rc.
    int rc;   // the player's distance ahead of the rival
    int gap;  // the player's lateral position minus the rival's
    int lifeTime;
    int eventType;
    // Records the player car as a close racer, which takes away the passing bonus: 1024000 instead
    // of 1075187 in the hard row.
    bool proximity;
    bool playerBoosting;
    // Panic halfway, easy: 18.0 lies midway in 6..30, so the factor is 1.01 + 0.18 / 2 = 1.10 and
    // 6.25 x 1.10 = 6.875, or 450560; cut-off fractions leave 450556. Passing adds up to 5
    // percent, scaled by difficulty: 15.625 x 1.05 gives 1075187 when hard, while 6553 (just under
    // 0.1) gives about 1.005 and 473384.
    int expected;  // worked out by hand from the parameter table and the formulas
};

// Keeps the loop and helpers of TrackObjectAI and adds the row of the table, so one test body runs
// once for each row.
class TrackObjectRivalSpeed : public TrackObjectAI, public ::testing::WithParamInterface<RivalSpeedCase> {};

TEST_P(TrackObjectRivalSpeed, FollowsTheRubberBand) {
    const RivalSpeedCase& c = GetParam();
    scene.eventType = c.eventType;
    TrackObject& me = player();
    // The rival drives at lateral 0, so the player's lateral position is the gap itself.
    me.setLateralPosF(c.gap);
    if (c.playerBoosting) me.turnBoostOn();
    TrackObject& rival = object(T::TYPE_ENEMY, 100 * ONE - c.rc, 0);
    rival.setDifficulty(c.difficulty);
    // Written by hand because updateTypeEnemy is called alone, without the frame step. The same
    // goes for the life time, which chooses between relaxing and the early panic when the rival
    // leads.
    A::distanceFromPlayerF(rival) = -c.rc;
    A::lifeTime(rival) = c.lifeTime;
    if (c.proximity) rival.setRacerProximity(&me);
    rival.updateTypeEnemy(DT);
    EXPECT_EQ(rival.getTargetSpeedF(), c.expected);
}

// Top speed 6.25 (easy) to 15.625 (hard). Behind, near below the panic distance 6.0..7.6,
// panic factor 1.01..1.19 (easy) to 2.01..2.19 (hard) over 6..30 (easy) to 7.6..10 (hard).
// Ahead, near below 1.0..4.5, relax factor 0.9..0.85 (easy) to 0.97..0.88 (hard) over 1..20
// (easy) to 4.5..29 (hard), panic factors instead within the first 17..20 s.
INSTANTIATE_TEST_SUITE_P(
    Grid, TrackObjectRivalSpeed,
    ::testing::Values(
        RivalSpeedCase{"near behind, easy", 0, F(3.0), F(1.0), 30000, 0, false, false, 409600},
        RivalSpeedCase{"below 0 counts as easy", -ONE, F(3.0), F(1.0), 30000, 0, false, false, 409600},
        RivalSpeedCase{"near behind, hard, passing", ONE, F(7.0), F(1.0), 30000, 0, false, false, 1075187},
        RivalSpeedCase{"above 1.0 counts as hard", 3 * ONE, F(7.0), F(1.0), 30000, 0, false, false, 1075187},
        RivalSpeedCase{"near behind, hard, in the lane", ONE, F(7.0), F(0.2), 30000, 0, false, false,
                       1024000},
        RivalSpeedCase{"near behind, player boosting", ONE, F(7.0), F(1.0), 30000, 0, false, true, 1024000},
        RivalSpeedCase{"near behind, something close", ONE, F(7.0), F(1.0), 30000, 0, true, false, 1024000},
        RivalSpeedCase{"difficulty 0.1 does not pass", 6552, F(3.0), F(1.0), 30000, 0, false, false, 471025},
        RivalSpeedCase{"just above 0.1 passes", 6553, F(3.0), F(1.0), 30000, 0, false, false, 473384},
        RivalSpeedCase{"panic halfway, easy", 0, F(18.0), 0, 30000, 0, false, false, 450556},
        RivalSpeedCase{"panic full, easy", 0, F(30.0), 0, 30000, 0, false, false, 487418},
        RivalSpeedCase{"panic full, hard", ONE, F(10.0), 0, 30000, 0, false, false, 2242546},
        RivalSpeedCase{"panic, medium", ONE / 2, F(12.0), 0, 30000, 0, false, false, 1133179},
        RivalSpeedCase{"near ahead, easy", 0, -F(0.5), 0, 30000, 0, false, false, 409600},
        RivalSpeedCase{"near ahead, medium", ONE / 2, -F(2.0), 0, 30000, 0, false, false, 716800},
        RivalSpeedCase{"relax full, easy", 0, -F(20.0), 0, 30000, 0, false, false, 348156},
        RivalSpeedCase{"relax part, hard", ONE, -F(10.0), 0, 30000, 0, false, false, 972562},
        RivalSpeedCase{"ahead in the first 17 s, easy", 0, -F(20.0), 0, 16960, 0, false, false, 487418},
        RivalSpeedCase{"ahead in the first 20 s, hard", ONE, -F(10.0), 0, 19000, 0, false, false, 2099609},
        RivalSpeedCase{"highway battle far behind", 0, F(20.0), F(1.0), 30000, Event::TYPE_HWY_BATTLE, false,
                       false, 409600},
        RivalSpeedCase{"highway battle far behind, hard", ONE, F(20.0), F(1.0), 30000, Event::TYPE_HWY_BATTLE,
                       false, false, 1075187},
        RivalSpeedCase{"highway battle far ahead", 0, -F(20.0), F(1.0), 30000, Event::TYPE_HWY_BATTLE, false,
                       false, 409600},
        RivalSpeedCase{"chasedown target beyond 45", 0, -F(50.0), 0, 30000, Event::TYPE_CHASEDOWN, false,
                       false, 122880},
        RivalSpeedCase{"chasedown target 9 ahead", 0, -F(9.0), 0, 30000, Event::TYPE_CHASEDOWN, false, false,
                       216009},
        RivalSpeedCase{"chasedown target 2 ahead", ONE, -F(2.0), 0, 30000, Event::TYPE_CHASEDOWN, false,
                       false, 951734},
        RivalSpeedCase{"chasedown rival behind", 0, F(18.0), 0, 30000, Event::TYPE_CHASEDOWN, false, false,
                       450556}),
    [](const ::testing::TestParamInfo<RivalSpeedCase>& info) {
        // Test names may hold only letters, digits and underscores and must be unique, so a new
        // row needs a name that still differs once its punctuation has become underscores. The
        // cast to unsigned char matters because isalnum is undefined for negative characters.
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST_F(TrackObjectAI, TheInitialSpeedUpEndsAfterTwoSeconds) {
    player();
    TrackObject& rival = object(T::TYPE_ENEMY, 90 * ONE, 0);
    rival.setDifficulty(ONE / 2);
    int frames = 0;
    // The limit of 100 frames ends the loop if the flag never clears. The count then differs from
    // the expected one and the test fails instead of hanging.
    while (rival.getFlags(T::FLAG_AI_SPEEDUP) && frames < 100) {
        rival.updateTypeEnemy(DT);
        ++frames;
    }
    EXPECT_EQ(frames, T::ENEMY_SPEEDUP_TIME / DT);
}

// ---- the rival's lane

TEST_F(TrackObjectAI, RivalHoldsItsLaneThenHoldsEachRandomLaneUntilItsTimerRunsOut) {
    player();
    TrackObject& rival = object(T::TYPE_ENEMY, onNode(0), 0);
    rival.setDifficulty(0);
    A::distanceFromPlayerF(rival) = -F(2.0);
    rival.setLateralTargetF(F(0.25));
    // Drawn when the rival is initialised, hence a range and not a fixed value. It is read after
    // the target is set, and the loop below follows it down frame by frame.
    const int hold = A::laneHoldTime(rival);
    ASSERT_GE(hold, 2000);
    ASSERT_LE(hold, 3000);
    // The lane hold: the target stays, whatever the road does.
    for (int left = hold; left > 0; left -= DT) {
        // Braking is switched on before each update and is still on afterwards: during the hold
        // the update leaves it alone. Once the hold is over, the first update clears it.
        rival.setBraking(true);
        rival.updateTypeEnemy(DT);
        // The hold time is not stopped at 0. From 2010 ms, 50 frames leave 10 and the 51st leaves
        // -30, and that frame still counts as held.
        ASSERT_EQ(A::laneHoldTime(rival), left - DT);
        ASSERT_EQ(rival.getLateralTargetF(), F(0.25));
        ASSERT_TRUE(rival.isBraking());
    }
    // Then a random lane and a time to hold it, from the engine's generator.
    for (int choice = 0; choice < 3; ++choice) {
        SCOPED_TRACE(choice);
        scene.reseedEngine();
        // The lane is drawn before the time. The rival has to draw in this order too, or both
        // values would differ from the ones predicted here.
        const int lane = engine().rand(-T::RANDOM_LANE_F, T::RANDOM_LANE_F);
        const int time = engine().rand(T::RANDOM_LANE_TIME_MIN, T::RANDOM_LANE_TIME_MAX);
        scene.reseedEngine();
        rival.updateTypeEnemy(DT);
        EXPECT_FALSE(rival.isBraking());
        EXPECT_TRUE(rival.getFlags(T::FLAG_RANDOM_LANE));
        EXPECT_EQ(rival.getLateralTargetF(), lane);
        EXPECT_EQ(A::decisionTimer(rival), time);
        // Held while the decision timer (run by the frame step) is not below 0.
        A::decisionTimer(rival) = 0;
        // Spoils the target on purpose. The update must put the remembered lane back, which shows
        // that the lane is kept in the rival and written again while the timer is at 0.
        rival.setLateralTargetF(0);
        rival.updateTypeEnemy(DT);
        EXPECT_EQ(rival.getLateralTargetF(), lane);
        // Below 0 the lane has run out, so the next pass of the loop sees a new draw.
        A::decisionTimer(rival) = -1;
    }
}

// Runs the whole frame step, which also counts the decision timer down, where the test before set
// that timer by hand.
TEST_F(TrackObjectAI, TheFrameStepHoldsEachRandomLaneOneToFourSeconds) {
    player();
    // A rival without gear data stands on the straight by the start.
    TrackObject& rival = object(T::TYPE_ENEMY, onNode(0), 0);
    // Skips the starting lane hold, during which no random lane would be drawn.
    A::laneHoldTime(rival) = 0;
    std::vector<int> drawFrames, drawnTimes;
    for (int frame = 0; frame < 750; ++frame) {
        // The timer can only fall between draws, so a higher value after the update marks a new
        // draw.
        const int before = A::decisionTimer(rival);
        rival.update(DT);
        ASSERT_EQ(rival.getLateralTargetF(), A::randomLaneF(rival));
        // A new draw, counted down once in the same frame.
        if (A::decisionTimer(rival) > before) {
            drawFrames.push_back(frame);
            drawnTimes.push_back(A::decisionTimer(rival) + DT);
        }
    }
    // 750 frames are 30 s. Lanes held for at most about 4 s must give at least six draws, which
    // leaves enough pairs to compare.
    ASSERT_GE(drawFrames.size(), 6u);
    for (size_t i = 1; i < drawFrames.size(); ++i) {
        const int held = (drawFrames[i] - drawFrames[i - 1]) * DT;
        const int time = drawnTimes[i - 1];
        ASSERT_GE(time, T::RANDOM_LANE_TIME_MIN);
        ASSERT_LE(time, T::RANDOM_LANE_TIME_MAX);
        // A lane is held one frame longer than its time suggests, because a timer at exactly 0
        // still holds. For 1000 ms the drawing frame already counts down to 960, the 25th
        // countdown gives 0, the 26th gives -40, and the next draw comes 26 frames after the
        // first: 1040 ms.
        EXPECT_EQ(held, (time / DT + 1) * DT) << "draw " << i;
    }
}

struct CornerLineCase {
    int difficulty;
    int rc;
    int node;
    // 89784 is 1.37 in 16.16. Near the player on easy the margin is halfway between 52428 and
    // 91750, which is 72089 (1.1), so a right-hand corner gives 17695, about 0.27 right of the
    // centre, and a left-hand one the same on the left.
    int expected;  // 1.37 - margin on a right-hand corner, margin - 1.37 on a left-hand one
};

TEST_F(TrackObjectAI, RivalsTakeCornerLinesByTheirMargins) {
    // Margins: good 0.8 (easy) to 0.1 (hard), sloppy 1.4 to 0.4; near the player halfway
    // between, far behind the good one, far ahead the sloppy one.
    const CornerLineCase cases[] = {
        {0, F(2.0), RIGHT_CORNER_NODE, 89784 - 72089},  // near: margin 1.1
        {0, F(2.0), LEFT_CORNER_NODE, 72089 - 89784},
        {0, F(30.0), RIGHT_CORNER_NODE, 89784 - 52428},    // far behind: 0.8
        {0, -F(20.0), RIGHT_CORNER_NODE, 89784 - 91750},   // far ahead: 1.4, beyond the centre line
        {ONE, F(10.0), RIGHT_CORNER_NODE, 89784 - 6553},   // far behind, hard: 0.1
        {ONE, -F(29.0), LEFT_CORNER_NODE, 26214 - 89784},  // far ahead, hard: 0.4
        {ONE, F(1.0), LEFT_CORNER_NODE, 16383 - 89784},    // near, hard: 0.1 + 0.3 / 2
    };
    player();
    for (const CornerLineCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "difficulty " << c.difficulty << " rc " << c.rc << " node " << c.node);
        TrackObject& rival = object(T::TYPE_ENEMY, onNode(c.node), 0);
        rival.setDifficulty(c.difficulty);
        // During a lane hold the target would stay where it was and no corner line would be taken.
        A::laneHoldTime(rival) = 0;
        A::distanceFromPlayerF(rival) = -c.rc;
        // Set beforehand so that the check below proves the corner line clears it, and not merely
        // that it was never set.
        rival.setFlags(T::FLAG_RANDOM_LANE);
        rival.updateTypeEnemy(DT);
        EXPECT_EQ(rival.getLateralTargetF(), c.expected);
        EXPECT_FALSE(rival.getFlags(T::FLAG_RANDOM_LANE));
    }
}

TEST_F(TrackObjectAI, RivalsSwerveOnlyWhenLessThanFiveBehind) {
    player();
    // The two distances lie on either side of the limit, and 5.0 itself no longer swerves.
    for (int behind : {F(4.9), F(5.0)}) {
        SCOPED_TRACE(behind);
        TrackObject& rival = object(T::TYPE_ENEMY, onNode(0), 0, F(5.0));
        TrackObject& car = object(T::TYPE_CIVILIAN, onNode(0) + F(2.5), F(0.6), F(3.0));
        A::laneHoldTime(rival) = 0;
        A::distanceFromPlayerF(rival) = -behind;
        // Gives the rival a random lane at 0.5 with time left, so nothing is drawn in this update
        // and the swerve is the one thing that can move the target.
        rival.setFlags(T::FLAG_RANDOM_LANE);
        A::randomLaneF(rival) = F(0.5);
        A::decisionTimer(rival) = 1000;
        rival.setCivilainProximity(&car);
        rival.updateTypeEnemy(DT);
        // Passing left of the car keeps the lane at most 0.4 left of it.
        const bool swerves = behind < RaceScene::NOCOLLISION_BEHIND_DIST;
        EXPECT_EQ(rival.getSwerveSide(), swerves ? 1 : 0);
        // Passing left of the car at 0.6 allows at most 0.6 - 0.4 = 0.2, so the wanted lane of 0.5
        // is pulled in to 0.2. Without a swerve the 0.5 stands.
        EXPECT_EQ(rival.getLateralTargetF(), swerves ? F(0.6) - F(0.4) : F(0.5));
    }
}

// ---- rival nitro

class TrackObjectRivalNitro : public TrackObjectAI {
protected:
    // A hard rival 1.0 behind the player, 6 s into the race, ready to roll.
    TrackObject& rival(int rc = F(1.0), int lifeTime = 6000) {
        // Makes a new player car and a new rival on each call. Both nitro timers are set to 0, so
        // the first updateAIBoost call rolls at once.
        player();
        TrackObject& r = object(T::TYPE_ENEMY, 90 * ONE, 0);
        r.setDifficulty(ONE);
        A::distanceFromPlayerF(r) = -rc;
        A::lifeTime(r) = lifeTime;
        A::aiBoostCheckTime(r) = 0;
        A::aiBoostCooldown(r) = 0;
        return r;
    }
};

TEST_F(TrackObjectRivalNitro, RollsEveryFourSecondsBoostsFourAndCoolsDownTen) {
    // A hard rival wins on a roll of 0 to 9 out of 0 to 99. The draws are looked at first, so the
    // whole schedule can be worked out from the position of the first winning one.
    const std::vector<int> rolls = nextDraws(60, 0, 99);
    int win = 0;
    while (win < static_cast<int>(rolls.size()) && rolls[win] > 9) ++win;
    // One roll after the winning one is needed as well, since the test runs on to the roll that
    // follows the cooldown.
    ASSERT_LT(win, static_cast<int>(rolls.size()) - 1) << "no winning roll for this seed";
    TrackObject& r = rival();
    // After the rival is built, so that draws made while building it do not use up the predicted
    // rolls.
    scene.reseedEngine();
    // A failed roll waits 4000 ms: the next roll comes 101 frames later.
    const int rollEvery = T::AI_BOOST_CHECK_TIME / DT + 1;
    // With the first win at index 2, rolls come in frames 0, 101 and 202. A boost of 4 s then runs
    // from frame 202 to 302, and after 10 s of cooldown the next roll comes 251 frames later, in
    // frame 553. The boost has no extra frame: it ends in the frame its time runs out.
    const int boostStart = win * rollEvery;
    const int boostEnd = boostStart + T::AI_BOOST_TIME / DT;
    const int nextRoll = boostEnd + T::AI_BOOST_COOLDOWN / DT + 1;
    std::vector<int> starts, stops, failedRolls;
    for (int frame = 0; frame <= nextRoll; ++frame) {
        const bool was = r.isBoosting();
        r.updateAIBoost(DT);
        if (!was && r.isBoosting()) starts.push_back(frame);
        if (was && !r.isBoosting()) stops.push_back(frame);
        // The check time has its full value only at the end of the frame in which a roll failed,
        // because it counts down from the next frame on.
        if (A::aiBoostCheckTime(r) == T::AI_BOOST_CHECK_TIME) failedRolls.push_back(frame);
    }
    std::vector<int> expectedStarts{boostStart};
    // The roll after the cooldown may win or fail with this seed. It then shows up either as a
    // second start or as one more failed roll, and both lists allow for it.
    if (rolls[win + 1] <= 9) expectedStarts.push_back(nextRoll);
    EXPECT_EQ(starts, expectedStarts);
    EXPECT_EQ(stops, std::vector<int>{boostEnd});
    EXPECT_EQ(A::aiBoostCooldown(r), 0);
    std::vector<int> expectedFailed;
    for (int i = 0; i < win; ++i) expectedFailed.push_back(i * rollEvery);
    if (rolls[win + 1] > 9) expectedFailed.push_back(nextRoll);
    EXPECT_EQ(failedRolls, expectedFailed);
}

struct NitroRollCase {
    const char* name;
    int eventType;
    int rc;
    int lifeTime;
    bool boosts;      // on a winning roll
    // Tells two refusals apart. In the first 5 s a winning roll is spent and the full wait starts
    // again; ahead in a chasedown the check time stays 0, so the rival rolls again in the next
    // update.
    bool rollsAgain;  // the check time stays 0 after the winning roll
};

TEST_F(TrackObjectRivalNitro, AWinningRollBoostsOnlyWhereAllowed) {
    const NitroRollCase cases[] = {
        {"behind", 0, F(1.0), 6000, true, false},
        {"3.9 ahead", 0, -F(3.9), 6000, true, false},
        {"first 5 s", 0, F(1.0), 5000, false, false},
        {"chasedown, behind", Event::TYPE_CHASEDOWN, F(1.0), 6000, true, false},
        {"chasedown, ahead", Event::TYPE_CHASEDOWN, -F(1.0), 6000, false, true},
    };
    const std::vector<int> rolls = nextDraws(60, 0, 99);
    int win = 0;
    while (win < static_cast<int>(rolls.size()) && rolls[win] > 9) ++win;
    ASSERT_LT(win, static_cast<int>(rolls.size()));
    for (const NitroRollCase& c : cases) {
        SCOPED_TRACE(c.name);
        scene.eventType = c.eventType;
        TrackObject& r = rival(c.rc, c.lifeTime);
        scene.reseedEngine();
        for (int roll = 0; roll <= win; ++roll) {
            // Takes away the wait between rolls, so each update uses one draw and the last pass of
            // the loop is the winning one.
            A::aiBoostCheckTime(r) = 0;
            r.updateAIBoost(DT);
        }
        EXPECT_EQ(r.isBoosting(), c.boosts);
        // Without a boost the remaining time still has the value it started with, so nothing was
        // begun and broken off.
        EXPECT_EQ(A::boostTimeRemaining(r), c.boosts ? T::AI_BOOST_TIME : T::BOOST_TIME_FULL_F);
        EXPECT_EQ(A::aiBoostCheckTime(r), c.boosts || c.rollsAgain ? 0 : T::AI_BOOST_CHECK_TIME);
    }
}

// At exactly 4.0 ahead the check time is frozen, not merely kept from rolling. At 3.99 it counts
// down again from where it stood.
TEST_F(TrackObjectRivalNitro, NoChecksFourOrMoreAhead) {
    TrackObject& r = rival(-F(4.0));
    A::aiBoostCheckTime(r) = 400;
    r.updateAIBoost(DT);
    EXPECT_EQ(A::aiBoostCheckTime(r), 400);
    A::distanceFromPlayerF(r) = F(3.99);
    r.updateAIBoost(DT);
    EXPECT_EQ(A::aiBoostCheckTime(r), 400 - DT);
}

// ---- the tutorial rival

struct TutorialCase {
    int rc;
    int playerSpeed;
    // At level the rival adds 2.5 to the player's speed: 5.0 + 2.5 = 7.5. At 2.75 ahead half of
    // that is left, 6.25. From 3.75 ahead it drives 3.125 slower, 1.875. For a player at 9.0 the
    // sum of 11.5 is cut to 10.4, or 681574.
    int expected;
};

TEST_F(TrackObjectAI, TheTutorialRivalPacesThePlayer) {
    // Player top speed 8.0: the rival never drives above 10.4 (8.0 x 1.3 in single precision).
    const TutorialCase cases[] = {
        {-F(4.0), F(5.0), F(1.875)},   // 3.75 or more ahead: 3.125 slower
        {-F(3.75), F(5.0), F(1.875)},  //
        {-F(2.75), F(5.0), F(6.25)},   // halfway through the 2.0 catch-up range
        {0, F(5.0), F(7.5)},           // 2.5 faster
        {F(3.0), F(7.0), F(9.5)},      //
        {0, F(9.0), 681574},           // capped
        {-F(4.0), F(9.0), F(5.875)},   //
    };
    // A single gear with a maximum of 8.0 gives the player car the top speed from which the
    // rival's limit is worked out.
    midp::array<int> accel(1), minimum(1), maximum(1);
    accel[0] = ONE;
    minimum[0] = 0;
    maximum[0] = 8 * ONE;
    for (const TutorialCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "rc " << c.rc << " player speed " << c.playerSpeed);
        TrackObject& me = player(c.playerSpeed);
        me.setGearData(accel, minimum, maximum);
        TrackObject& rival = object(T::TYPE_TUTORIAL_ENEMY, 90 * ONE, 0);
        // The rival's place on the loop is the same for all the cases; the distance used is the
        // one written here.
        A::distanceFromPlayerF(rival) = -c.rc;
        rival.updateTypeTutorialEnemy(DT);
        EXPECT_EQ(rival.getTargetSpeedF(), c.expected);
        EXPECT_EQ(rival.getLateralTargetF(), T::TUTORIAL_ENEMY_LATERAL_F);
    }
}

TEST_F(TrackObjectAI, TheTutorialRivalSwervesOnlyWhileSomethingIsClose) {
    player(F(5.0));
    TrackObject& rival = object(T::TYPE_TUTORIAL_ENEMY, onNode(0), 0, F(5.0));
    TrackObject& car = object(T::TYPE_CIVILIAN, onNode(0) + F(2.5), F(0.5), F(3.0));
    rival.setRacerProximity(&car);
    rival.updateTypeTutorialEnemy(DT);
    // Left of the car: at most 0.4 left of it, below its usual 0.3.
    EXPECT_EQ(rival.getSwerveSide(), 1);
    EXPECT_EQ(rival.getLateralTargetF(), F(0.5) - F(0.4));
    // With nothing recorded as close any more, the side must be dropped as well, or the rival
    // would keep passing a car that is gone.
    rival.clearAllProximity();
    rival.updateTypeTutorialEnemy(DT);
    EXPECT_EQ(rival.getSwerveSide(), 0);
    EXPECT_EQ(rival.getLateralTargetF(), T::TUTORIAL_ENEMY_LATERAL_F);
}

TEST_F(TrackObjectAI, TheTutorialRivalPicksItsGearFromItsDoubledGears) {
    player(F(5.0));
    TrackObject& rival = object(T::TYPE_TUTORIAL_ENEMY, 90 * ONE, 0);
    midp::array<int> accel(3), minimum(3), maximum(3);
    for (int g = 0; g < 3; ++g) {
        accel[g] = ONE;
        minimum[g] = 0;
        maximum[g] = (2 * g + 2) * ONE;  // doubled: 4, 8, 12
    }
    rival.setGearData(accel, minimum, maximum);
    rival.setNumGears(3);
    const int speeds[] = {F(3.9), F(4.0), F(11.9), F(12.0), F(20.0)};
    // A speed equal to a gear's doubled maximum already belongs to the next gear: 4.0 gives gear
    // 1. Past the last maximum the rival stays in gear 2, so the index never runs off the three
    // gears.
    const int gears[] = {0, 1, 2, 2, 2};
    for (int i = 0; i < 5; ++i) {
        rival.setSpeedF(speeds[i]);
        rival.updateTypeTutorialEnemy(DT);
        EXPECT_EQ(rival.getCurrentGear(), gears[i]) << speeds[i];
    }
}

TEST_F(TrackObjectAI, ADyingTutorialRivalFallsBackAndLeavesThreeBehind) {
    player(F(5.0));
    for (int rc : {F(2.0), F(3.0), F(3.01)}) {
        SCOPED_TRACE(rc);
        TrackObject& rival = object(T::TYPE_TUTORIAL_ENEMY, 90 * ONE, 0);
        rival.startDying();
        A::distanceFromPlayerF(rival) = -rc;
        rival.updateTypeTutorialEnemy(DT);
        // A dying rival drives 3.75 whatever the player does. Up to and including 3.0 behind it
        // stays in the race, and one step further it is freed.
        EXPECT_EQ(rival.getTargetSpeedF(), F(3.75));
        EXPECT_EQ(rival.isInitialised(), rc <= F(3.0));
    }
}

// ---- traffic

TEST_F(TrackObjectAI, TrafficStopsAtIntersections) {
    player();
    struct {
        int type;
        // Braking starts at the first value and grows by the second per second. Oncoming traffic
        // brakes more softly, so it takes longer to stop.
        int braking, growth;
    } cases[] = {{T::TYPE_CIVILIAN, F(5.0), F(8.0)}, {T::TYPE_CIVILIAN_ONCOMING, F(3.0), F(2.0)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        TrackObject& car =
            object(c.type, onNode(STOP_NODE), c.type == T::TYPE_CIVILIAN ? F(0.7) : -F(0.7), F(3.75));
        car.setTimeSinceLastCollision(100000);
        const int action = A::actionTimer(car);
        int braking = c.braking, speed = F(3.75), frames = 0;
        while (car.getSpeedF() > 0 && frames < 100) {
            car.updateTypeCivilian(DT);
            ASSERT_TRUE(car.isBraking());
            ASSERT_EQ(car.getBrakingF(), c.braking);
            ASSERT_EQ(car.getBrakingIncF(), c.growth);
            car.updateSpeed(DT);
            // DT << 6 is 2560, or about 0.039 in 16.16, which stands for the 40 ms as seconds of
            // 1024 ms. Braking grows before the speed falls: in the first frame 5.0 becomes 5.3125
            // and 3.75 drops by about 0.21. Swapping the two steps would shift every later value.
            braking += MathExt::Fmul(c.growth, DT << 6);
            speed = std::max(0, speed - MathExt::Fmul(braking, DT << 6));
            ASSERT_EQ(car.getCurrentBrakingF(), braking);
            ASSERT_EQ(car.getSpeedF(), speed);
            ++frames;
        }
        EXPECT_EQ(car.getSpeedF(), 0);
        EXPECT_EQ(A::actionTimer(car), action);  // nothing else runs while stopped
        // Off the intersection it drives on with the usual braking.
        car.setSplineDistance(onNode(0));
        car.updateTypeCivilian(DT);
        EXPECT_FALSE(car.isBraking());
        // Oncoming cars also end up with 5.0 and 8.0 here, so the softer values last only while
        // the car stops at the intersection.
        EXPECT_EQ(car.getBrakingF(), F(5.0));
        EXPECT_EQ(car.getBrakingIncF(), F(8.0));
        EXPECT_EQ(car.getTargetSpeedF(), F(3.75));
    }
}

TEST_F(TrackObjectAI, TrafficChangesLaneEveryThreeSecondsOnItsOwnSide) {
    player();
    for (int type : {T::TYPE_CIVILIAN, T::TYPE_CIVILIAN_ONCOMING}) {
        SCOPED_TRACE(type);
        TrackObject& car = object(type, onNode(0), 0, F(3.75));
        A::distanceFromPlayerF(car) = F(10.0);
        // Looked up after the car is made, one draw for each of the three lane changes.
        const std::vector<int> spreads = nextDraws(3, 0, F(0.8));
        std::vector<int> changes, targets;
        for (int frame = 1; frame <= 3 * T::CIV_ACTION_TIME / DT; ++frame) {
            const int before = A::actionTimer(car);
            car.updateTypeCivilian(DT);
            // The action timer only rises when it is set again, which happens in the update that
            // changes lane.
            if (A::actionTimer(car) > before) {
                changes.push_back(frame);
                targets.push_back(car.getLateralTargetF());
            }
        }
        // The change comes in the frame in which 3000 ms have run down to 0, without an extra
        // frame: 75 x 40 = 3000.
        EXPECT_EQ(changes, (std::vector<int>{75, 150, 225}));
        for (int i = 0; i < 3; ++i) {
            // A spread of 0 to 0.8 taken from 0.92 keeps the target between 0.12 and 0.92 on the
            // right side of the road. Oncoming cars mirror it on the left, so neither kind crosses
            // the centre line.
            const int expected = type == T::TYPE_CIVILIAN ? F(0.92) - spreads[i] : spreads[i] - F(0.92);
            EXPECT_EQ(targets[i], expected);
        }
    }
}

TEST_F(TrackObjectAI, AWreckedCrossingCarBrakesAndAHitOneWaitsForItsPush) {
    player();
    TrackObject& crossing = object(T::TYPE_LATERAL_CIVILIAN, onNode(0), 0);
    crossing.startDying();
    crossing.updateTypeCivilian(DT);
    EXPECT_TRUE(crossing.isBraking());
    TrackObject& car = object(T::TYPE_CIVILIAN, onNode(0), F(0.7), F(3.75));
    // A marker: an update that got past the push would set the target speed to 3.75 again.
    car.setTargetSpeedF(0);
    car.setLateralForceF(F(1.0));
    car.updateTypeCivilian(DT);
    EXPECT_EQ(car.getTargetSpeedF(), 0);  // untouched while pushed
    EXPECT_EQ(A::actionTimer(car), T::CIV_ACTION_TIME);
}

struct TrafficBrakeCase {
    const char* name;
    int type;
    int otherType;  // the car recorded close ahead
    int otherLateral;
    int otherSpeed;  // this car drives 3.75
    bool brakes;
};

// Whether the car brakes depends on the lane, and for the player car on speed too. Driving at
// 3.75, it brakes for traffic that is just as fast, but for the player car at 6.0 and not at 2.0.
TEST_F(TrackObjectAI, TrafficBrakesForACarCloseAheadInItsLane) {
    const TrafficBrakeCase cases[] = {
        {"traffic in the lane", T::TYPE_CIVILIAN, T::TYPE_CIVILIAN, F(0.7), F(3.75), true},
        {"traffic in the other lane", T::TYPE_CIVILIAN, T::TYPE_CIVILIAN, -F(0.7), F(3.75), false},
        {"a slower player car", T::TYPE_CIVILIAN, T::TYPE_PLAYER, F(0.7), F(2.0), false},
        {"a faster player car", T::TYPE_CIVILIAN, T::TYPE_PLAYER, F(0.7), F(6.0), true},
        {"oncoming, a racer in its lane", T::TYPE_CIVILIAN_ONCOMING, T::TYPE_ENEMY, -F(0.7), F(6.0), true},
        {"oncoming, a racer in the other", T::TYPE_CIVILIAN_ONCOMING, T::TYPE_ENEMY, F(0.7), F(6.0), false},
    };
    for (const TrafficBrakeCase& c : cases) {
        SCOPED_TRACE(c.name);
        TrackObject& me = player();
        TrackObject& car = object(c.type, onNode(0), c.type == T::TYPE_CIVILIAN ? F(0.7) : -F(0.7), F(3.75));
        // The player car stays at distance 100, far from node 0, and still counts, because the
        // update goes by the recorded close car and not by its place on the loop.
        TrackObject& other = c.otherType == T::TYPE_PLAYER ? me : object(c.otherType, onNode(0) + F(2.0), 0);
        other.setLateralPosF(c.otherLateral);
        other.setSpeedF(c.otherSpeed);
        A::distanceFromPlayerF(car) = F(10.0);
        // Racers and traffic are recorded in separate slots, so the setter has to match the type
        // of the other car.
        c.otherType == T::TYPE_CIVILIAN ? car.setCivilainProximity(&other) : car.setRacerProximity(&other);
        car.updateTypeCivilian(DT);
        EXPECT_EQ(car.isBraking(), c.brakes);
    }
}

TEST_F(TrackObjectAI, TrafficWhooshesOnceASecondForAFastPlayerCarRightBehindIt) {
    player(F(3.75) + F(6.0));
    TrackObject& car = object(T::TYPE_CIVILIAN_ONCOMING, 100 * ONE + F(0.3), F(1.0), F(3.75));
    // Neither car moves in this test, so the conditions for the whoosh hold in all 60 frames and
    // the wait between sounds alone decides: 1000 ms is 25 frames.
    A::distanceFromPlayerF(car) = F(0.3);
    std::vector<int> whooshes;
    for (int frame = 0; frame < 60; ++frame) {
        const size_t before = plays().size();
        car.updateTypeCivilian(DT);
        if (plays().size() > before) whooshes.push_back(frame);
    }
    EXPECT_EQ(whooshes, (std::vector<int>{0, 25, 50}));
    EXPECT_EQ(plays().back(), "play 11 149 50");
}

TEST_F(TrackObjectAI, TheWhooshIsASoundOfTheSampleFolder) {
    const char* name = media::soundFileName(T::SOUND_WHOOSH);
    // Has to stop the test here, because comparing or joining a null name below would not be
    // valid.
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "sfx_whoosh.wav");
    EXPECT_TRUE(std::filesystem::is_regular_file(std::string(kSampleFolder) + "/app/native/res/" + name));
}

struct WhooshCase {
    const char* name;
    int ahead;    // this car's distance ahead of the player
    int lateral;  // the player's lateral distance
    int faster;   // the player's speed above this car's
    bool sounds;
};

// The cases pin down the edges: more than 0 and up to 0.5 behind, less than 1.5 to the side, and
// more than 5.0 faster, where a single 16.16 step above is enough.
TEST_F(TrackObjectAI, TheWhooshNeedsThePlayerCloseBehindBesideAndMuchFaster) {
    const WhooshCase cases[] = {
        {"0.5 behind", F(0.5), 0, F(6.0), true},
        {"0.51 behind", F(0.51), 0, F(6.0), false},
        {"level", 0, 0, F(6.0), false},
        {"ahead", -F(0.1), 0, F(6.0), false},
        {"1.49 beside", F(0.3), F(1.49), F(6.0), true},
        {"1.5 beside", F(0.3), F(1.5), F(6.0), false},
        {"5.0 faster", F(0.3), 0, F(5.0), false},
        {"a little more than 5.0 faster", F(0.3), 0, F(5.0) + 1, true},
    };
    for (const WhooshCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The log runs on through all the cases, so without this a whoosh from an earlier case
        // would be counted again.
        sounds.calls.clear();
        TrackObject& me = player(F(3.75) + c.faster);
        me.setLateralPosF(c.lateral);
        TrackObject& car = object(T::TYPE_CIVILIAN, 100 * ONE + c.ahead, 0, F(3.75));
        A::distanceFromPlayerF(car) = c.ahead;
        car.updateTypeCivilian(DT);
        EXPECT_EQ(plays().size(), c.sounds ? 1u : 0u);
        EXPECT_EQ(A::hornTime(car), c.sounds ? T::CIV_HORN_TIME : 0);
    }
}

// ---- cross traffic

struct CrossingCase {
    const char* name;
    int direction;
    bool hit;
    int lateral;
    int rc;  // the player's distance past the car
    bool freed;
};

TEST_F(TrackObjectAI, CrossTrafficSlidesAcrossUntilOutOfTheWay) {
    const CrossingCase cases[] = {
        {"towards the right", T::DIRECTION_CROSS_270, false, 0, 0, false},
        {"towards the left", T::DIRECTION_CROSS_90, false, 0, 0, false},
        {"hit", T::DIRECTION_CROSS_270, true, 0, 0, false},
        {"past 10 to the right", T::DIRECTION_CROSS_270, false, F(9.99), 0, true},
        {"past 10 to the left", T::DIRECTION_CROSS_90, false, -F(9.99), 0, true},
        {"the player 2.0 past", T::DIRECTION_CROSS_270, false, 0, F(2.0), false},
        {"the player further past", T::DIRECTION_CROSS_270, false, 0, F(2.0) + 1, true},
        {"hit, the player further past", T::DIRECTION_CROSS_270, true, 0, F(2.5), true},
    };
    for (const CrossingCase& c : cases) {
        SCOPED_TRACE(c.name);
        TrackObject& me = player();
        TrackObject& car = object(T::TYPE_LATERAL_CIVILIAN, 100 * ONE, c.lateral);
        car.setDirection(c.direction);
        // Marks the car as hit without a real collision. It then stops sliding, but it is still
        // freed once the player is far enough past.
        if (c.hit) A::latestCollisionObject(car) = &me;
        A::distanceFromPlayerF(car) = -c.rc;
        const int speed = car.getLateralSpeedF();
        // The crossing speed is drawn at initialisation and is always positive; the direction
        // decides the sign of the movement. At 3.0 or more one frame moves at least 0.117, so a
        // car at 9.99 is sure to pass 10.
        ASSERT_GE(speed, F(3.0));
        ASSERT_LT(speed, F(4.0));
        car.updateTypeCivLateral(DT);
        EXPECT_EQ(car.isInitialised(), !c.freed);
        // A freed car's position says nothing more, so it is not checked.
        if (c.freed) continue;
        const int step = c.hit ? 0 : MathExt::Fmul(speed, DT << 6);
        EXPECT_EQ(car.getLateralPosF(), c.lateral + (c.direction == T::DIRECTION_CROSS_270 ? step : -step));
        EXPECT_EQ(car.getSplineDistance(), 100 * ONE);
    }
}

// ---- avoidance

struct SideCase {
    const char* name;
    int targetType;
    int targetDirection;
    int targetLateral;  // the avoiding car drives in the centre at 5.0
    int ahead;
    int targetSpeed;
    int otherLateral;  // a second recorded car, further away (0: none)
    // 1 passes on the left, 2 on the right, and 0 means no swerve.
    int side;
    int result;
    int targetSpeedAfter;  // the avoiding car's target speed, 2.0 before
    bool brakes;
};

// Covers how the side is picked: away from the obstacle, behind a crossing car, or away from a
// second car. It also covers what happens without room: at 2.5 ahead the other side is taken, at
// 2.0 ahead the car slows to 0.7 of the obstacle's 3.0, about 2.1, and after a swap for a second
// car it follows at 3.0 and brakes.
TEST_F(TrackObjectAI, AvoidanceChoosesItsSide) {
    // Without car models the widths are 0: the swerve positions are 0.4 beside the obstacle.
    const int m = F(0.4);
    const SideCase cases[] = {
        {"crossing leftwards: pass right", T::TYPE_LATERAL_CIVILIAN, T::DIRECTION_CROSS_90, F(1.3), F(2.5), 0,
         0, 2, F(1.3) + m, F(2.0), false},
        {"crossing rightwards: pass left", T::TYPE_LATERAL_CIVILIAN, T::DIRECTION_CROSS_270, -F(1.3), F(2.5),
         0, 0, 1, -F(1.3) - m, F(2.0), false},
        {"obstacle to the right: pass left", T::TYPE_CIVILIAN, 0, F(0.5), F(2.5), F(3.0), 0, 1, F(0.5) - m,
         F(2.0), false},
        {"obstacle to the left: pass right", T::TYPE_CIVILIAN, 0, -F(0.5), F(2.5), F(3.0), 0, 2, -F(0.5) + m,
         F(2.0), false},
        {"the other car on the left: pass right", T::TYPE_CIVILIAN, 0, F(0.31), F(2.5), F(3.0), -F(0.6), 2,
         F(0.31) + m, F(2.0), false},
        {"the other car on the right: pass left", T::TYPE_CIVILIAN, 0, -F(0.35), F(2.5), F(3.0), F(0.5), 1,
         -F(0.35) - m, F(2.0), false},
        {"swapped without room: follow", T::TYPE_CIVILIAN, 0, F(0.5), F(2.5), F(3.0), -F(0.6), 2, F(0.5) + m,
         F(3.0), true},
        {"no room, 2.5 ahead: the other side", T::TYPE_CIVILIAN, 0, F(1.3), F(2.5), F(3.0), 0, 2, F(1.3) + m,
         F(2.0), false},
        {"no room, 2.0 ahead: slow down", T::TYPE_CIVILIAN, 0, F(1.3), F(2.0), F(3.0), 0, 1, F(1.3) - m,
         MathExt::Fmul(F(0.7), F(3.0)), false},
        {"no need: as fast and 3.5 ahead", T::TYPE_CIVILIAN, 0, F(0.5), F(3.5), F(5.0), 0, 0, 0, F(2.0),
         false},
        {"slower and 3.5 ahead", T::TYPE_CIVILIAN, 0, F(0.5), F(3.5), F(4.9), 0, 1, F(0.5) - m, F(2.0),
         false},
        {"oncoming 3.5 ahead", T::TYPE_CIVILIAN_ONCOMING, 0, F(0.5), F(3.5), F(5.0), 0, 1, F(0.5) - m, F(2.0),
         false},
    };
    for (const SideCase& c : cases) {
        SCOPED_TRACE(c.name);
        player();
        TrackObject& car = object(T::TYPE_ENEMY, onNode(0), 0, F(5.0));
        // A known value to start from, so that the table can show whether the avoidance touched
        // the target speed.
        car.setTargetSpeedF(F(2.0));
        TrackObject& target = object(c.targetType, onNode(0) + c.ahead, c.targetLateral, c.targetSpeed);
        if (c.targetType == T::TYPE_LATERAL_CIVILIAN) target.setDirection(c.targetDirection);
        // The obstacle goes into the racer slot whatever its type, which leaves the traffic slot
        // free for the second car further ahead.
        car.setRacerProximity(&target);
        if (c.otherLateral != 0)
            car.setCivilainProximity(&object(T::TYPE_CIVILIAN, onNode(0) + F(4.5), c.otherLateral));
        // Makes sure the second car, 4.5 ahead, has not become the obstacle; the expected values
        // would mean nothing then.
        ASSERT_EQ(car.getClosestProxTarget(), &target);
        EXPECT_EQ(car.updateAvoidance(), c.result);
        EXPECT_EQ(car.getSwerveSide(), c.side);
        EXPECT_EQ(car.getTargetSpeedF(), c.targetSpeedAfter);
        EXPECT_EQ(car.isBraking(), c.brakes);
    }
}

TEST_F(TrackObjectAI, AvoidanceDrawsASideForAnObstacleStraightAhead) {
    // Seeds until both draws have been seen.
    bool seen[3] = {false, false, false};
    // At 0.3 to the side the obstacle counts as straight ahead, where 0.31 above still has a side.
    // The outcome is one draw, so seeds are tried until both sides have come up, and the limit of
    // 40 ends the search if one never does.
    for (long long seed = 1; seed < 40 && !(seen[1] && seen[2]); ++seed) {
        scene.seed = seed;
        player();
        TrackObject& car = object(T::TYPE_ENEMY, onNode(0), 0, F(5.0));
        TrackObject& target = object(T::TYPE_CIVILIAN, onNode(0) + F(2.5), F(0.3), F(3.0));
        car.setRacerProximity(&target);
        // A draw of 50 to 99 passes on the right, 0 to 49 on the left. It is looked up after both
        // cars are made and just before the update that uses it.
        const int expected = nextDraws(1, 0, 99)[0] >= 50 ? 2 : 1;
        car.updateAvoidance();
        ASSERT_EQ(car.getSwerveSide(), expected) << "seed " << seed;
        seen[expected] = true;
    }
    EXPECT_TRUE(seen[1] && seen[2]);
}

TEST_F(TrackObjectAI, TheSideHoldsForOneObstacleAndIsChosenAgainForTheNext) {
    player();
    TrackObject& car = object(T::TYPE_ENEMY, onNode(0), 0, F(5.0));
    TrackObject& first = object(T::TYPE_CIVILIAN, onNode(0) + F(2.5), F(0.5), F(3.0));
    TrackObject& second = object(T::TYPE_CIVILIAN, onNode(0) + F(2.5), -F(0.5), F(3.0));
    car.setRacerProximity(&first);
    car.updateAvoidance();
    ASSERT_EQ(car.getSwerveSide(), 1);
    first.setLateralPosF(-F(0.35));  // now on the other side: the choice stands
    // The side is kept, but the position is worked out afresh from where the obstacle is now:
    // -0.35 - 0.4 = -0.75.
    EXPECT_EQ(car.updateAvoidance(), -F(0.35) - F(0.4));
    EXPECT_EQ(car.getSwerveSide(), 1);
    // Another obstacle drops the old choice. This one is on the left, so the car now passes on the
    // right of it, at -0.1.
    car.setRacerProximity(&second);
    EXPECT_EQ(car.updateAvoidance(), -F(0.5) + F(0.4));
    EXPECT_EQ(car.getSwerveSide(), 2);
}

// Without the police lights the same obstacle at 1.3 and 2.0 ahead makes a rival change its target
// speed, as the side cases show.
TEST_F(TrackObjectAI, PoliceNeitherSlowNorBrakeForObstacles) {
    player();
    for (int ahead : {F(2.0), F(0.5)}) {
        TrackObject& car = object(T::TYPE_ENEMY, onNode(0), 0, F(5.0));
        car.setFlags(T::FLAG_POLICE_LIGHTS);
        car.setTargetSpeedF(F(2.0));
        TrackObject& target = object(T::TYPE_CIVILIAN, onNode(0) + ahead, F(1.3), F(3.0));
        car.setRacerProximity(&target);
        car.updateAvoidance();
        EXPECT_EQ(car.getTargetSpeedF(), F(2.0));
        EXPECT_FALSE(car.isBraking());
    }
}

struct ContactCase {
    const char* name;
    int ahead;
    int targetType;
    int targetSpeed;  // the avoiding car drives 5.0
    int lateral;      // of the obstacle
    bool brakes;
};

// Gives the cars a real width, which the contact check needs. The other avoidance tests run
// without models and so with widths of 0.
class TrackObjectAvoidanceContact : public TrackObjectAI {
protected:
    void SetUp() override {
        TrackObjectAI::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(engine().loadTunershopData());
        ASSERT_TRUE(AppEngine::initAppearanceLibrary());
        model = new CarModel();
        // Cars that give up the model in between do not delete it while this reference is held.
        model->_incRef();  // the test's own reference
        model->loadInGameCar(2);
    }
    void TearDown() override {
        // A failed ASSERT leaves the test body early, with the model still on a car. The list
        // remembers such cars, so they let go of the model before the test's own reference does.
        for (TrackObject* car : withModel) car->setCarModel(nullptr);  // the scene's release
        midp::releaseRef(model);
        TrackObjectAI::TearDown();
    }
    CarModel* model = nullptr;
    std::vector<TrackObject*> withModel;
};

// Time to contact is the gap over the closing speed: 1.0 / 3.0 is 0.33 s and brakes, 2.0 / 3.0 is
// 0.67 s and does not, and oncoming 2.0 / (5.0 + 2.0) is 0.29 s and does. At the smallest closing
// speed 6.0 gives 393216 s, far beyond the 32767 that 16.16 can hold; cut to 32 bits it would read
// as 0 and brake.
TEST_F(TrackObjectAvoidanceContact, BrakesWhenTheGapClosesInUnderHalfASecond) {
    const int width = model->getBoundingWidth();
    ASSERT_GT(width, F(0.2));
    const ContactCase cases[] = {
        {"1.0 ahead, closing at 3.0", F(1.0), T::TYPE_CIVILIAN, F(2.0), 0, true},
        {"2.0 ahead, closing at 3.0", F(2.0), T::TYPE_CIVILIAN, F(2.0), 0, false},
        {"2.0 ahead, oncoming", F(2.0), T::TYPE_CIVILIAN_ONCOMING, F(2.0), 0, true},
        {"1.0 ahead, beside it", F(1.0), T::TYPE_CIVILIAN, F(2.0), width / 2, false},
        {"1.0 ahead, not closing", F(1.0), T::TYPE_CIVILIAN, F(5.0), 0, false},
        {"slightly behind", -F(0.5), T::TYPE_CIVILIAN, F(2.0), 0, true},
        // A gap of 6.0 closing at the smallest speed is years away, not a wrapped 0.
        {"6.0 ahead, closing at the least", F(6.0), T::TYPE_CIVILIAN, F(5.0) - 1, 0, false},
    };
    player();
    for (const ContactCase& c : cases) {
        SCOPED_TRACE(c.name);
        TrackObject& car = object(T::TYPE_ENEMY, onNode(0), 0, F(5.0));
        car.setCarModel(model);
        withModel.push_back(&car);
        // Checks that the car really takes its width from the model, because with a width of 0 the
        // contact cases would test nothing.
        ASSERT_EQ(car.getAppearanceWidth(), width);
        TrackObject& target = object(c.targetType, onNode(0) + c.ahead, c.lateral, c.targetSpeed);
        car.setRacerProximity(&target);
        car.updateAvoidance();
        EXPECT_EQ(car.isBraking(), c.brakes);
        // Takes the model off before the next case, and only then drops the car from the list, so
        // the list names just the cars that still hold it.
        car.setCarModel(nullptr);
        withModel.pop_back();
    }
}

}  // namespace
