// The driving step over a race loaded from the sample folder: the player's steering, drift yaw
// and body, the object update's visibility and pass-by sounds, the two orders, laps, knock-outs
// and the finish by event type, and a race driven from the grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/tables/Event.h"
#include "framework/MathExt.h"
#include "tests/race/SceneFixture.h"
#include "track/NonUniformSpline.h"

struct SceneGameTestAccess::Driving {
    static int& steering(SceneGame& s) { return s.m_steeringF; }
    static int& steeringOffset(SceneGame& s) { return s.m_steeringOffsetF; }
    static int& baseSteering(SceneGame& s) { return s.m_baseSteering; }
    static int& steeringRate(SceneGame& s) { return s.m_steeringRate; }
    static int& returnRate(SceneGame& s) { return s.m_returnRate; }
    static int& smoothedCurvature(SceneGame& s) { return s.m_smoothedCurvatureF; }
    static int& driftYaw(SceneGame& s) { return s.m_driftYawF; }
    static int& driftState(SceneGame& s) { return s.m_driftMiniGameState; }
    static int& bouncePhase(SceneGame& s) { return s.m_bouncePhaseF; }
    static int& wheelSteering(SceneGame& s) { return s.m_wheelSteeringAngleF; }
    static int& lastCurvatureRating(SceneGame& s) { return s.m_lastCurvatureRating; }
    static int& driftNeedle(SceneGame& s) { return s.m_driftNeedleF; }
    static int& driftTimer(SceneGame& s) { return s.m_driftTimer; }
    static TrackObject*& chasedownTarget(SceneGame& s) { return s.m_chasedownTarget; }
    static signed char& lapCount(SceneGame& s) { return s.m_lapCount; }
    static int& finishDistance(SceneGame& s) { return s.m_finishDistance; }
    static int& eventType(SceneGame& s) { return s.m_eventType; }
    static int& bountyScore(SceneGame& s) { return s.m_bountyScore; }
    // The score that decides a drift event sits in entry 1 of the style point stats. The finish
    // test writes 100 or 99 here against a target of 100.
    static int& driftScore(SceneGame& s) { return s.m_stylePointStats.m_entries[1].m_value; }
    static int& lastPassBySound(SceneGame& s) { return s.m_lastPassBySound; }
    static int racerCount(SceneGame& s) { return s.m_racerCount; }
    static bool nearSpawnAhead(SceneGame& s) { return s.m_carNearSpawnAhead; }
    static bool nearSpawnBehind(SceneGame& s) { return s.m_carNearSpawnBehind; }
    static midp::array<TrackObject*>& raceOrder(SceneGame& s) { return s.m_raceOrder; }
    static std::atomic<int>& tiltTarget(SceneGame& s) { return s.m_tiltTargetF; }
    // Runs the pass-by check for one other car. The old relative distance is handed in, while the
    // new one follows from where both cars stand now, so a test must place the cars before calling
    // this.
    static void passCheck(SceneGame& s, TrackObject* o, int oldH) { s.updateOtherObject(o, oldH); }
};

namespace {

using S = SceneGame;
using P = SceneGameTestAccess::Driving;
// One in 16.16 fixed point: ONE / 4 is 16384, and 10 << 16 is ten whole units.
constexpr int ONE = 1 << 16;

// Records the volumes the driving sets besides the core's calls; the fade thread's volume steps
// (another thread) are left out.
class DrivingSounds : public CoreSounds {
public:
    // Fades end before the override they call is gone.
    ~DrivingSounds() override { endFades(); }
    // The tests compare this text literally, as group, id and volume, so a change of the format or
    // of the order of the three numbers breaks the expectations of the tyre loop test.
    void setMediaVolume(int group, int id, int volume) override {
        record("volume " + std::to_string(group) + " " + std::to_string(id) + " " + std::to_string(volume));
    }
};

class DrivingTest : public SceneFixture {
protected:
    // A fatal assertion in the base SetUp only returns from that function, so the check for one
    // keeps the rest from running on a half-built engine. The recording sound manager goes in
    // before the career is made, so that it hears everything from there on.
    void SetUp() override {
        SceneFixture::SetUp();
        if (HasFatalFailure()) return;
        EngineTestAccess::setMediaManager(engine(), &sounds);
        loadTexts();
        newCareerInFirstCar();
    }

    // A loaded race of the type with the player and `rivals` rivals on the grid, started.
    FadeScene& startedRace(int type, int rivals) {
        // The length of this array decides how many rivals line up: three entries give a race
        // order of four cars, the player included. It has to be set before the scene is made and
        // loaded.
        engine().getQuickRaceEvent().m_opponentCars = midp::array<int>(rivals);
        FadeScene& scene = makeFadeScene(type);
        loadHere(scene);
        // Seeded after loading and just before the start, so the random draws from here on do not
        // depend on how many the loading used up.
        engine().seedRandom(5);
        scene.stateTransition(S::STATE_START_RACE);
        return scene;
    }
    static TrackObject& player(SceneGame& s) { return *s.getPlayerCar(); }
    static NonUniformSpline& spline(SceneGame& s) { return *s.getTrackSpline(); }
    // The first distance (in steps of 0.25) where the player's rating satisfies the test.
    template <class Test>
    static int findDistance(SceneGame& s, Test test) {
        // The search moves the player's car and leaves it at the distance it found, or at the last
        // one probed if it returns -1. Callers therefore set the distance they want again before
        // going on.
        for (int d = 0; d < spline(s).getMaxDistance(); d += ONE / 4) {
            player(s).setSplineDistance(d);
            if (test(player(s).getSplineCurvature())) return d;
        }
        return -1;
    }

    DrivingSounds sounds;
};

// Holds a full tilt and reads the steering after one frame, which then equals the maximum for that
// speed. Without the chronoslip it is 8 times the base at a standstill and at 10% of top speed, 2
// times at half speed and 1 times at full speed. The chronoslip raises it to 12 and 10 times at
// the two low speeds and changes nothing at the two high ones.
TEST_F(DrivingTest, TheSteeringMaximumFallsWithSpeedAndWidensInTheChronoslip) {
    FadeScene& scene = startedRace(Event::TYPE_SPRINT, 0);
    TrackObject& car = player(scene);
    const int base = 16384;  // 0.25
    P::baseSteering(scene) = base;
    // With a normal rate the steering would still be on its way after 16 ms, and the test would
    // measure the rate instead of the maximum.
    P::steeringRate(scene) = 1000 * ONE;  // reaches any target in a frame
    Access::tiltSideBits(scene) = S::TILT_LEFT_BITS;
    P::tiltTarget(scene) = ONE;
    car.setBraking(false);
    const int top = car.getTopGearMaxSpeed();
    struct Case {
        int speedPercent;
        bool chronoslip;
        int expectedQuarters;  // the maximum in quarters of the base steering
    };
    // Quarters keep the factors whole: 32 means 4096 x 32 = 131072, which is 8 times the base of
    // 16384, or 2.0 in fixed point.
    const Case cases[] = {
        {0, false, 32}, {0, true, 48}, {10, false, 32}, {10, true, 40},
        {50, false, 8}, {50, true, 8}, {100, false, 4}, {100, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speedPercent << "% chronoslip " << c.chronoslip);
        // Widened to 64 bits because the fixed-point top speed times 100 can exceed an int before
        // the division brings it down again.
        car.setSpeedF(static_cast<int>(static_cast<int64_t>(top) * c.speedPercent / 100));
        Access::chronoslip(scene) = c.chronoslip;
        // The steering of the previous case would otherwise be the starting point of this one.
        P::steering(scene) = 0;
        scene.updatePlayerCarSteering(16);
        // The tolerance is 2% of the base, which absorbs fixed-point rounding and still tells
        // neighbouring factors such as 8 and 10 apart.
        EXPECT_NEAR(P::steering(scene), base / 4 * c.expectedQuarters, base / 50);
        EXPECT_EQ(P::steeringOffset(scene), -(P::steering(scene) >> 3));
    }
}

// Only steering toward the touched side is cut; steering away from the wall leaves the value as it
// was. The sign of the steering matches the side: positive goes with the right wall, negative with
// the left.
TEST_F(DrivingTest, SteeringIntoATouchedWallLosesThirtyPercentEachFrame) {
    FadeScene& scene = startedRace(Event::TYPE_SPRINT, 0);
    TrackObject& car = player(scene);
    P::steeringRate(scene) = P::returnRate(scene) = 0;  // the steering only changes at the walls
    const int s = 20000;
    // Multiplies twice in fixed point, one rounding per frame, instead of once by the squared
    // factor. The comparison is exact, so the roundings must fall in the same places as in the
    // code under test.
    const auto twice = [](int v) {
        return MathExt::Fmul(MathExt::Fmul(v, S::COLLISION_STEER_FACTOR), S::COLLISION_STEER_FACTOR);
    };
    struct Case {
        const char* name;
        int lateral, steering;
        bool rightWall;  // the wall is put at the car's lateral position on this side
        int afterTwoFrames;
    };
    const Case cases[] = {
        {"into the right wall", 30000, s, true, twice(s)},
        {"into the left wall", -30000, -s, false, twice(-s)},
        {"away from the right wall", 30000, -s, true, -s},
        {"away from the left wall", -30000, s, false, s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        car.setLateralPosF(c.lateral);
        P::steering(scene) = c.steering;
        // The wall has to be put back before each call because the steering step resets it to the
        // default. Set once before the loop, it would cut the steering in the first frame only.
        for (int frame = 0; frame < 2; ++frame) {
            c.rightWall ? car.setRightWall(c.lateral) : car.setLeftWall(c.lateral);
            scene.updatePlayerCarSteering(16);
        }
        EXPECT_EQ(P::steering(scene), c.afterTwoFrames);
        EXPECT_EQ(car.getRightWallF(), TrackObject::DEFAULT_WALL_F) << "the walls are reset each frame";
    }
}

// Checks the ramp between two curvature ratings: its slope, that it stops at the target, and that
// a change of rating halfway starts a new ramp from the current value. Bend and straight are
// looked up in the loaded track, so the rating r may have either sign.
TEST_F(DrivingTest, TheSmoothedCurvatureFollowsARatingChangeLinearlyOver500Ms) {
    FadeScene& scene = startedRace(Event::TYPE_SPRINT, 0);
    const int bend = findDistance(scene, [](int r) { return r != 0; });
    const int straight = findDistance(scene, [](int r) { return r == 0; });
    ASSERT_GE(bend, 0) << "the sample track has a bend";
    ASSERT_GE(straight, 0);
    player(scene).setSplineDistance(bend);
    // The rating is a small whole number, while the smoothed value is 16.16, hence the shift. A
    // rating of 2 gives a target of 131072.
    const int r = player(scene).getSplineCurvature() << 16;
    // One frame on the straight makes the step take note of rating 0. The later move to the bend
    // then counts as a change and starts the ramp from the 0 written below.
    player(scene).setSplineDistance(straight);
    scene.updatePlayerCarSteering(16);
    P::smoothedCurvature(scene) = 0;

    // Into the bend: a fifth of the way each 100 ms, then held.
    player(scene).setSplineDistance(bend);
    std::vector<int> seen;
    for (int i = 0; i < 6; ++i) {
        scene.updatePlayerCarSteering(100);
        seen.push_back(P::smoothedCurvature(scene));
    }
    // With r = 131072 a fifth is 26214, so about 26214, 52428 and so on are expected after each
    // 100 ms. Dividing in fixed point loses a little each time, which the tolerance of 4 units
    // covers; the held value after the ramp must be exact.
    const int fifth = r / 5;
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(seen[k], (k + 1) * fifth, 4) << "after " << (k + 1) * 100 << " ms";
    EXPECT_EQ(seen[5], r) << "held at the rating";

    // Out of it after 200 ms: the ramp starts where the value stands and still takes 500 ms.
    scene.updatePlayerCarSteering(0);
    // The value stands at r here, so 250 of 500 ms toward 0 leave half of it: 65536 if r is
    // 131072.
    player(scene).setSplineDistance(straight);
    scene.updatePlayerCarSteering(250);
    EXPECT_EQ(P::smoothedCurvature(scene), r - MathExt::Fmul(MathExt::Fdiv(250 << 16, 500 << 16), r));
    player(scene).setSplineDistance(bend);
    scene.updatePlayerCarSteering(250);
    // Turning back at half value starts a fresh 500 ms ramp over the remaining distance. After 250
    // ms it has covered half of that, so the value is three quarters of r, 98304 for r = 131072.
    // Had the old ramp been resumed or reversed, it would be back at r.
    const int mid = r - MathExt::Fmul(MathExt::Fdiv(250 << 16, 500 << 16), r);
    EXPECT_EQ(P::smoothedCurvature(scene), mid + MathExt::Fmul(MathExt::Fdiv(250 << 16, 500 << 16), r - mid));
}

// The yaw chases a target taken from the steering offset, which the chronoslip makes four times as
// large. The fast rate is 400 units a millisecond and the slow one 100, so one 16 ms frame moves
// it by 6400 or 1600, cut short where the target is nearer.
TEST_F(DrivingTest, TheDriftYawCatchesUpFastFromStraightAndInTheChronoslipElseSlowly) {
    FadeScene& scene = startedRace(Event::TYPE_SPRINT, 0);
    struct Case {
        const char* name;
        int driftYaw, offset;
        bool chronoslip;
        int driftState;
        int after;  // drift yaw after 16 ms
    };
    // The slow rate applies when the yaw is already away from 0 and neither the chronoslip nor the
    // running mini-game speeds it up: 1000 becomes 2600, and 50000 going home becomes 48400. From
    // 0 toward 3000, the fast step of 6400 would overshoot, so the result is 3000. State 2 counts
    // as drifting, state 5 does not.
    const Case cases[] = {
        {"from straight ahead", 0, 100000, false, 0, 400 * 16},
        {"while drifting already", 1000, 100000, false, 0, 1000 + 100 * 16},
        {"back toward straight", 50000, 0, false, 0, 50000 - 100 * 16},
        {"in the chronoslip (four times the offset)", 1000, 10000, true, 0, 1000 + 400 * 16},
        {"in the chronoslip not past four times the offset", 1000, 1000, true, 0, 4000},
        {"in the drift mini-game", 1000, 100000, false, 2, 1000 + 400 * 16},
        {"not past its target", 0, 3000, false, 0, 3000},
        {"a finished drift mini-game is slow again", 1000, 100000, false, 5, 1000 + 100 * 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        P::driftYaw(scene) = c.driftYaw;
        P::steeringOffset(scene) = c.offset;
        Access::chronoslip(scene) = c.chronoslip;
        P::driftState(scene) = c.driftState;
        scene.updatePlayerCarRotationAndPosition(16);
        EXPECT_EQ(P::driftYaw(scene), c.after);
        // The yaw the car is seen with adds the collision and track yaw to the drift yaw. The sum
        // may pass half a turn, so both sides are compared in normalised form.
        EXPECT_EQ(scene.getPlayerCarYawF(),
                  MathExt::normaliseAngleRadiansF(c.after + player(scene).getCollisionYawF() +
                                                  scene.getTrackYawF()));
    }
}

// The sideways speed scales with the steering as a share of its base: the full base gives about
// 2.7 at top speed, half of it half as much. A collision animation halves the result and the
// chronoslip multiplies it by four.
TEST_F(DrivingTest, FullSteeringMovesTheCarSidewaysAt2Point7AtFullSpeedAndTheCornerPushesOutward) {
    FadeScene& scene = startedRace(Event::TYPE_SPRINT, 0);
    TrackObject& car = player(scene);
    const int base = 16384;
    P::baseSteering(scene) = base;
    car.setSpeedF(car.getTopGearMaxSpeed());
    car.setLateralForceF(0);
    const int full = MathExt::Fmul(S::DEFAULT_LATERAL_STEER_MAX, car.getSpeedFactor());  // about 2.7
    struct Case {
        const char* name;
        int steering, lateral, dt;
        bool chronoslip, collisionAnim;
        int driftState;
        int lateralSpeed;  // expected, within 0.5%; INT32_MIN: left as it was
        bool offTrack;
    };
    // Marks the cases where the step must not write the sideways speed at all. It cannot clash
    // with a real expectation, as those stay within a few units of 2.7.
    const int kept = INT32_MIN;
    // The off-track flag needs a position strictly beyond the edge: exactly at OFF_TRACK_F the car
    // still counts as on the road, one unit further on either side it does not.
    const Case cases[] = {
        {"full right", base, 0, 16, false, false, 0, full, false},
        {"half left", -base / 2, 0, 16, false, false, 0, -full / 2, false},
        {"in a collision animation", base, 0, 16, false, true, 0, full / 2, false},
        {"in the chronoslip", base, 0, 16, true, false, 0, 4 * full, false},
        {"no time passes", base, 0, 0, false, false, 0, kept, false},
        {"the drift mini-game drives", base, 0, 16, false, false, 3, kept, false},
        {"at the road's edge", 0, TrackObject::OFF_TRACK_F, 16, false, false, 0, 0, false},
        {"past the road's edge", 0, TrackObject::OFF_TRACK_F + 1, 16, false, false, 0, 0, true},
        {"past the other edge", 0, -TrackObject::OFF_TRACK_F - 1, 16, false, false, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        P::steering(scene) = c.steering;
        car.setLateralPosF(c.lateral);
        // An arbitrary value that the step would not produce by itself. Still finding it
        // afterwards proves that nothing was written, which a 0 here could not tell from a
        // computed 0.
        car.setLateralSpeedF(12345);
        // Both flags are cleared first, since the off-track flag set by one case would otherwise
        // be found by the next and the collision flag would go on halving the speed.
        car.unsetFlags(TrackObject::FLAG_OFF_TRACK | TrackObject::FLAG_CANNED_COLLISION);
        if (c.collisionAnim) car.setFlags(TrackObject::FLAG_CANNED_COLLISION);
        Access::chronoslip(scene) = c.chronoslip;
        P::driftState(scene) = c.driftState;
        scene.updatePlayerCarLateralPos(c.dt);
        if (c.lateralSpeed == kept) {
            EXPECT_EQ(car.getLateralSpeedF(), 12345);
        } else {
            EXPECT_NEAR(car.getLateralSpeedF(), c.lateralSpeed, std::abs(c.lateralSpeed) / 200 + 2);
            EXPECT_EQ(car.getFlags(TrackObject::FLAG_OFF_TRACK), c.offTrack);
        }
    }

    // The corner force: speed x curvature x 0.17 outward, fading out over 1.5 s of drift timer.
    P::driftState(scene) = 0;
    // Speed 10 x curvature 2 x 0.17 is 3.4, about 222800 in fixed point, and negative because a
    // positive curvature pushes toward the negative side. At 750 ms of drift timer half of it is
    // left, at 1500 ms none, and a longer timer must not turn it around. The tolerance of 20
    // covers the rounding of 0.17.
    car.setSpeedF(10 << 16);
    P::smoothedCurvature(scene) = 2 << 16;
    for (auto [timer, force] : {std::pair{0, -222800}, {750, -111400}, {1500, 0}, {3000, 0}}) {
        SCOPED_TRACE(timer);
        P::driftTimer(scene) = timer;
        scene.updatePlayerCarLateralPos(16);
        EXPECT_NEAR(car.getLateralCornerForceF(), force, 20);
    }
}

// Outside the mini-game the wheels turn gradually toward an angle set by the tilt, with the
// opposite sign. In the mini-game they take the needle's angle at once, without the turning rate.
TEST_F(DrivingTest, TheFrontWheelsTurnAt100DegreesASecondOrFollowTheDriftNeedle) {
    FadeScene& scene = startedRace(Event::TYPE_SPRINT, 0);
    struct Case {
        const char* name;
        int rating, tilt, driftState, needle, from, dt;
        int wheel;  // degrees, 16.16
    };
    // 100 degrees a second, where 1024 ms count as one: 9.77 degrees in 100 ms.
    const int step = 640000;
    // The tilt is scaled by 30 degrees on a straight and by 15 in a corner, so a tilt of 0.5 with
    // rating 2 ends at -7.5. A full second would allow 97 degrees, hence the stop at 30. The
    // needle counts 20 degrees per unit, so 3 units would be 60 but are held at 50; a full tilt
    // then adds its own 10 on top of that limit, giving 60.
    const Case cases[] = {
        {"toward 30 on a straight", 0, -ONE, 0, 0, 0, 100, step},
        {"reaching 30", 0, -ONE, 0, 0, 0, 1000, 30 << 16},
        {"15 in a corner", 2, ONE / 2, 0, 0, 0, 1000, -(15 << 16) / 2},
        {"back to straight", 0, 0, 0, 0, 20 << 16, 100, (20 << 16) - step},
        {"drift needle", 0, 0, 2, ONE, 0, 16, -(20 << 16)},
        {"drift needle at its limit", 0, 0, 2, 3 * ONE, 0, 16, -(50 << 16)},
        {"drift needle and tilt", 0, ONE, 2, 3 * ONE, 0, 16, -(60 << 16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        P::lastCurvatureRating(scene) = c.rating;
        P::tiltTarget(scene) = c.tilt;
        P::driftState(scene) = c.driftState;
        P::driftNeedle(scene) = c.needle;
        // Yaw and offset are zeroed because the same call also moves the drift yaw, and the wheel
        // angle should depend on the case's inputs alone.
        P::driftYaw(scene) = 0;
        P::steeringOffset(scene) = 0;
        P::wheelSteering(scene) = c.from;
        scene.updatePlayerCarRotationAndPosition(c.dt);
        EXPECT_NEAR(P::wheelSteering(scene), c.wheel, 8);
    }
}

// Damage needs three things at once: the hot car event, the colliding flag, and no flag for a
// contact that has just begun. The event type is overwritten per case, so the one loaded race also
// serves for the sprint case.
TEST_F(DrivingTest, AHotCarGrindingAlongAnotherLosesHealthFromTheSecondFrameOfContact) {
    FadeScene& scene = startedRace(Event::TYPE_HOT_CAR, 0);
    TrackObject& car = player(scene);
    struct Case {
        const char* name;
        int type;
        bool colliding, firstFrame, damaged;
    };
    const Case cases[] = {
        {"first frame of a contact", Event::TYPE_HOT_CAR, true, true, false},
        {"grinding on", Event::TYPE_HOT_CAR, true, false, true},
        {"apart", Event::TYPE_HOT_CAR, false, false, false},
        {"another event", Event::TYPE_SPRINT, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        P::eventType(scene) = c.type;
        car.setHealthPercentageF(TrackObject::FULL_HEALTH_PERCENTAGE);
        car.unsetFlags(TrackObject::FLAG_COLLIDING | TrackObject::FLAG_JUST_COLLIDED);
        if (c.colliding) car.setFlags(TrackObject::FLAG_COLLIDING);
        if (c.firstFrame) car.setFlags(TrackObject::FLAG_JUST_COLLIDED);
        scene.updatePlayerCar(1000);
        const int lost = TrackObject::FULL_HEALTH_PERCENTAGE - car.getHealthPercentageF();
        // 1.6 a second, of 1024 ms.
        const int damage = MathExt::Fmul(S::HOT_CAR_GRIND_DAMAGE_F, 1000 << 6);
        EXPECT_EQ(lost, c.damaged ? MathExt::Fmul(damage, car.getHealthMultiplierF()) : 0);
    }
}

// A timer of -1 means that it is not running. Meeting the objective sets it to 4000 ms, but not
// while the player is crashing or the focus is active, and a timer that already runs is not set
// again.
TEST_F(DrivingTest, TheEndTimerStartsOnceTheTakeoutOrChasedownObjectiveIsMet) {
    FadeScene& scene = startedRace(Event::TYPE_CHASEDOWN, 1);
    TrackObject& me = player(scene);
    TrackObject* target = scene.getAllObjects()[1];
    ASSERT_TRUE(target->isInitialised());
    // The takeout cases count wrecks against this number: 3 start the timer, 2 do not.
    engine().getQuickRaceEvent().m_copTarget = 3;
    struct Case {
        const char* name;
        int type, wrecks;
        bool crashing, targetWrecked, focus;
        int timerBefore, timerAfter;
    };
    const Case cases[] = {
        {"takeout met", Event::TYPE_COP_TAKEOUT, 3, false, false, false, -1, 4000},
        {"takeout short", Event::TYPE_COP_TAKEOUT, 2, false, false, false, -1, -1},
        {"takeout met while crashing", Event::TYPE_COP_TAKEOUT, 3, true, false, false, -1, -1},
        {"takeout timer running", Event::TYPE_COP_TAKEOUT, 3, false, false, false, 1200, 1200},
        {"chasedown target wrecked", Event::TYPE_CHASEDOWN, 0, false, true, false, -1, 4000},
        {"chasedown during the focus", Event::TYPE_CHASEDOWN, 0, false, true, true, -1, -1},
        {"chasedown target whole", Event::TYPE_CHASEDOWN, 0, false, false, false, -1, -1},
        {"a sprint has none", Event::TYPE_SPRINT, 3, false, true, false, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        P::eventType(scene) = c.type;
        P::chasedownTarget(scene) = target;
        Access::wreckCount(scene) = static_cast<short>(c.wrecks);
        Access::focusActive(scene) = c.focus;
        c.crashing ? me.setFlags(TrackObject::FLAG_CRASHING) : me.unsetFlags(TrackObject::FLAG_CRASHING);
        // Health 0 is what makes the target count as wrecked. The sprint case wrecks it too, to
        // show that the event type decides.
        target->setHealthPercentageF(c.targetWrecked ? 0 : TrackObject::FULL_HEALTH_PERCENTAGE);
        Access::eventEndTimer(scene) = c.timerBefore;
        // With 0 ms passing, the timer can be started but not run down, so 4000 and 1200 can be
        // compared exactly.
        scene.updateTrackObjects(0);
        EXPECT_EQ(Access::eventEndTimer(scene), c.timerAfter);
    }
}

// Keeps an unwrapped 64-bit sum beside the phase. If wrapping loses nothing, the two agree modulo
// the period at the end.
TEST_F(DrivingTest, TheBouncePhaseStaysWithinItsPeriodOverALongRunAtSpeed) {
    FadeScene& scene = startedRace(Event::TYPE_SPRINT, 0);
    TrackObject& car = player(scene);
    car.setSpeedF(20 << 16);
    int64_t unbounded = 0;
    for (int i = 0; i < 2000; ++i) {  // 2000 s: far past where the phase once overflowed
        scene.updatePlayerCarRotationAndPosition(1000);
        // Each step adds 1000 x 20 x 512 = 10240000. An int would overflow in the 210th of the
        // 2000 steps, so the reference sum has to be 64 bits wide.
        unbounded += static_cast<int64_t>(MathExt::Fmul(1000, car.getSpeedF())) * 512;
        // Fatal assertions, so a phase that leaves its range stops the test at the first bad step
        // instead of reporting up to 2000 failures.
        ASSERT_GE(P::bouncePhase(scene), 0);
        ASSERT_LT(P::bouncePhase(scene), S::BOUNCE_PERIOD_F);
    }
    EXPECT_EQ(P::bouncePhase(scene), unbounded % S::BOUNCE_PERIOD_F);
    // Reversing keeps it in range too.
    car.setSpeedF(-(5 << 16));
    for (int i = 0; i < 50; ++i) scene.updatePlayerCarRotationAndPosition(1000);
    EXPECT_GE(P::bouncePhase(scene), 0);
    EXPECT_LT(P::bouncePhase(scene), S::BOUNCE_PERIOD_F);
}

// Places one rival at exact distances from the player and probes each limit on both sides, one
// fixed-point unit apart. A car must be nearer than 35 to be visible, so exactly 35 ahead or
// behind is already hidden.
TEST_F(DrivingTest, CarsAreDrawnOnlyWithinThirtyFiveOfThePlayerAndBlockNearbySpawnPoints) {
    FadeScene& scene = startedRace(Event::TYPE_SPRINT, 1);
    TrackObject& me = player(scene);
    TrackObject* rival = scene.getAllObjects()[1];
    ASSERT_TRUE(rival->isRacer());
    // The player stands at half the track, more than 40 from either end, so a rival up to 35 away
    // on either side stays clear of the wrap.
    ASSERT_GT(spline(scene).getMaxDistance(), 80 << 16);
    // Other objects could also stand near a spawn point and set the flags that the cases expect to
    // be false, so just the player and the rival are kept.
    for (int i = 2; i < S::MAX_TRACK_OBJECTS; ++i) {
        if (scene.getAllObjects()[i]->isInitialised()) scene.getAllObjects()[i]->destroy();
    }
    const int at = spline(scene).getMaxDistance() / 2;
    me.setSplineDistance(at);
    struct Case {
        int h;
        bool visible, spawnAhead, spawnBehind;
    };
    // The spawn point ahead is blocked by a car more than 17 ahead, as 17 itself leaves it free.
    // The one behind is blocked at 7 behind and up to just short of 9. These two flags do not
    // depend on each other.
    const Case cases[] = {
        {35 << 16, false, false, false},     {(35 << 16) - 1, true, false, false},
        {-(35 << 16), false, false, false},  {-(35 << 16) + 1, true, false, false},
        {19 << 16, true, true, false},       {(17 << 16) + 1, true, true, false},
        {17 << 16, true, false, false},      {-(7 << 16), true, false, true},
        {-(9 << 16) + 1, true, false, true}, {-(9 << 16), true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.h);
        rival->setSplineDistance(at + c.h);
        scene.updateTrackObjects(0);
        EXPECT_EQ(rival->isVisible(), c.visible);
        EXPECT_EQ(P::nearSpawnAhead(scene), c.spawnAhead);
        EXPECT_EQ(P::nearSpawnBehind(scene), c.spawnBehind);
        // The rival is the only other racer, so it must be the nearest one on its side, also when
        // hidden at 35, and the other side must be empty. A distance of 0 or more counts as ahead.
        EXPECT_EQ(c.h >= 0 ? scene.getNearestRacerAhead() : scene.getNearestRacerBehind(), rival);
        EXPECT_EQ(c.h >= 0 ? scene.getNearestRacerBehind() : scene.getNearestRacerAhead(), nullptr);
    }

    // A chasedown's target stays out of sight until the race begins.
    P::chasedownTarget(scene) = rival;
    // 11 behind is well inside the drawing range and outside both spawn zones, so only the scene's
    // state can hide the car here.
    rival->setSplineDistance(at - (11 << 16));
    for (auto [state, shown] : {std::pair{S::STATE_INTRO, false}, {S::STATE_MAIN, true}}) {
        Access::state(scene) = state;
        scene.updateTrackObjects(0);
        EXPECT_EQ(rival->isVisible(), shown) << "state " << state;
    }
}

// A pass is a change of sign of the relative distance between two frames. It is heard when the
// cars are at most 1.0 apart sideways and their speeds differ by at least 222822, which is 3.4 in
// fixed point, in either direction.
TEST_F(DrivingTest, APassByWhooshesOnlyCloseBesideAndFastEnoughAlternatingItsTwoSounds) {
    FadeScene& scene = startedRace(Event::TYPE_SPRINT, 1);
    TrackObject& me = player(scene);
    TrackObject* rival = scene.getAllObjects()[1];
    const int length = spline(scene).getMaxDistance();
    // A quarter of the way round, so that the case half a lap ahead still lies before the end of
    // the track: at most about three quarters of the length.
    const int at = length / 4;
    me.setSplineDistance(at);
    me.setLateralPosF(0);
    me.setSpeedF(10 << 16);
    struct Case {
        const char* name;
        int oldH, h, gap, speedDiff;
        const char* sound;  // "" none
    };
    // The last number falls with the sideways gap: 75 at 0, 47 at 0.5 (47.5 truncated) and 20 at
    // 1.0. The silent case between the second and the fourth does not advance the alternation, so
    // the ids run 137, 141, 137. Half a lap away the relative distance also changes sign, by
    // wrapping, without the cars being near each other.
    const Case cases[] = {
        {"overtaken at 3.4", ONE / 10, -ONE / 10, 0, 222822, "play 2 137 75"},
        {"overtaking at 3.4", -ONE / 10, ONE / 10, ONE / 2, -222822, "play 2 141 47"},
        {"at 222821 no faster", ONE / 10, -ONE / 10, 0, 222821, ""},
        {"1.0 beside", ONE / 10, -ONE / 10, ONE, 5 << 16, "play 2 137 20"},
        {"further beside", ONE / 10, -ONE / 10, ONE + 1, 5 << 16, ""},
        {"no pass", ONE / 10, ONE / 20, 0, 5 << 16, ""},
        {"half a lap away", length / 2 - ONE, length / 2 + ONE / 2, 0, 5 << 16, ""},
    };
    // Fixes which of the two sounds comes first; the expected ids depend on it.
    P::lastPassBySound(scene) = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rival->setSplineDistance(at + c.h);
        rival->setLateralPosF(c.gap);
        rival->setSpeedF(me.getSpeedF() - c.speedDiff);
        // Drops what was played before, so that the next take holds only the sounds of this one
        // check.
        sounds.take("play");
        P::passCheck(scene, rival, c.oldH);
        const std::vector<std::string> played = sounds.take("play");
        if (*c.sound) {
            EXPECT_EQ(played, std::vector<std::string>{c.sound});
        } else {
            EXPECT_TRUE(played.empty());
        }
    }
}

// Feeds pairs of old and new distance to the lap counting, first on a circuit and then on a
// point-to-point track. The steps of each table build on one another, so their order matters.
TEST_F(DrivingTest, LapsCountWhereTheCircuitWrapsOrAtTheFinishLine) {
    FadeScene& scene = startedRace(Event::TYPE_CIRCUIT, 1);
    TrackObject& me = player(scene);
    const int length = spline(scene).getMaxDistance();
    P::lapCount(scene) = 2;
    Access::state(scene) = S::STATE_MAIN;

    // A circuit: the first crossing starts lap 1 and is not timed; a roll back is no lap, nor is
    // driving over the line again after being pushed back over it.
    Access::trackFlags(scene) = S::TRACK_FLAG_LAPS;
    // -1 stands for a car on the grid behind the line: the first crossing brings it to 0, the
    // state of driving lap 1.
    me.setNumLapsCompleted(-1);
    me.setCurrentLapTime(4000);
    me.setRacePos(0);
    // The time after a step is 0 only where a lap was counted; otherwise the lap time given must
    // remain. A best time of -1 means that there is none yet.
    struct Step {
        int from, to, lapTime;
        int laps, cumulative, best, currentAfter;
        bool finished;
    };
    // With two laps to drive, the 30000 and 25000 ms laps add up to 55000, the second becomes the
    // best and ends the race. The crossing after the push back keeps its 3500 ms running, as it
    // belongs to the lap already begun.
    const Step circuit[] = {
        {length - ONE, ONE / 2, 4000, 0, 0, -1, 4000, false},
        {10 << 16, (10 << 16) - ONE / 8, 9000, 0, 0, -1, 9000, false},
        {length - ONE, ONE / 2, 30000, 1, 30000, 30000, 0, false},
        {ONE / 2, length - ONE / 2, 3000, 1, 30000, 30000, 3000, false},  // pushed back over the line
        {length - ONE / 2, ONE / 2, 3500, 1, 30000, 30000, 3500, false},  // over it again: the same lap
        {length - ONE, ONE / 2, 25000, 2, 55000, 25000, 0, true},
        {length - ONE, ONE / 2, 20000, 2, 55000, 25000, 20000, true},  // finished: no more laps
    };
    for (const Step& s : circuit) {
        SCOPED_TRACE(testing::Message() << "circuit " << s.from << " -> " << s.to);
        me.setCurrentLapTime(s.lapTime);
        me.setSplineDistance(s.to);
        scene.updateLaps(&me, s.from, s.to);
        EXPECT_EQ(me.getNumLapsCompleted(), s.laps);
        EXPECT_EQ(me.getCumulativeLapTimes(), s.cumulative);
        EXPECT_EQ(scene.getBestLapTime(), s.best);
        EXPECT_EQ(me.getCurrentLapTime(), s.currentAfter);
        EXPECT_EQ(me.hasFinishedRace(), s.finished);
    }
    EXPECT_EQ(scene.getRaceResult(), S::RESULT_WON) << "finished in first place";

    // Point to point: the lap ends on the frame the finish distance is reached; laps do not wrap.
    Access::trackFlags(scene) = S::TRACK_FLAG_POINT_TO_POINT;
    P::lapCount(scene) = 1;
    P::finishDistance(scene) = length - (5 << 16);
    // The circuit has left a win and a finished car behind. Result, flags, laps and summed times
    // are all cleared, or the second half could not count a lap or set its own result.
    Access::raceResult(scene) = S::RESULT_NONE;
    me.unsetFlags(TrackObject::FLAG_FINISHED | TrackObject::FLAG_CROSSED_LINE);
    me.setNumLapsCompleted(0);
    me.setCumulativeLapTimes(0);
    me.setRacePos(1);
    // The finish lies 5 before the end of the track. One unit short of it counts nothing and
    // reaching it exactly does, while wrapping from the end to the start is no lap here.
    const Step sprint[] = {
        {length - ONE, ONE / 2, 1000, 0, 0, 25000, 1000, false},
        {length - (6 << 16), length - (5 << 16) - 1, 1000, 0, 0, 25000, 1000, false},
        {length - (6 << 16), length - (5 << 16), 61000, 1, 61000, 25000, 0, true},
    };
    for (const Step& s : sprint) {
        SCOPED_TRACE(testing::Message() << "sprint " << s.from << " -> " << s.to);
        me.setCurrentLapTime(s.lapTime);
        scene.updateLaps(&me, s.from, s.to);
        EXPECT_EQ(me.getNumLapsCompleted(), s.laps);
        EXPECT_EQ(me.getCumulativeLapTimes(), s.cumulative);
        EXPECT_EQ(me.getCurrentLapTime(), s.currentAfter);
        EXPECT_EQ(me.hasFinishedRace(), s.finished);
        EXPECT_TRUE(me.getFlags(TrackObject::FLAG_CROSSED_LINE));
    }
    EXPECT_EQ(scene.getRaceResult(), S::RESULT_LOST) << "finished second";
}

// The race order runs from last to first: index 0 holds the car in last place, so with four cars
// the race position is 3 minus the index.
TEST_F(DrivingTest, TheRaceOrderRanksLapsThenDistanceAndKeepsEqualCarsInPlace) {
    FadeScene& scene = startedRace(Event::TYPE_CIRCUIT, 3);
    ASSERT_EQ(scene.getRaceOrder().length, 4);
    // A copy of the pointers, because the sort rearranges the scene's own array and the cases need
    // fixed names for the cars.
    std::vector<TrackObject*> cars(scene.getRaceOrder().elements(), scene.getRaceOrder().elements() + 4);
    struct Case {
        const char* name;
        int flags;
        int laps[4], dist[4];  // per car in the order before the sort
        int positions[4];
    };
    // With equal cars, car 0 stays at index 0 and so gets position 3. In the point-to-point case
    // car 0 is last despite its 5 laps, and cars 2 and 3, both at distance 3, keep their order.
    const Case cases[] = {
        {"distances", S::TRACK_FLAG_LAPS, {0, 0, 0, 0}, {4, 3, 2, 1}, {0, 1, 2, 3}},
        {"laps first", S::TRACK_FLAG_LAPS, {1, 0, 0, 0}, {1, 2, 3, 4}, {0, 3, 2, 1}},
        {"equal cars keep their order", S::TRACK_FLAG_LAPS, {0, 0, 0, 0}, {2, 2, 2, 2}, {3, 2, 1, 0}},
        {"point to point ignores laps",
         S::TRACK_FLAG_POINT_TO_POINT,
         {5, 0, 0, 0},
         {1, 2, 3, 3},
         {3, 2, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Access::trackFlags(scene) = static_cast<signed char>(c.flags);
        midp::array<TrackObject*>& order = P::raceOrder(scene);
        for (int i = 0; i < 4; ++i) {
            // The outcome for equal cars depends on the order before the sort, so each case puts
            // back the same one.
            order[i] = cars[i];
            cars[i]->setNumLapsCompleted(c.laps[i]);
            cars[i]->setSplineDistance(c.dist[i] << 16);
        }
        scene.sortCarsRaceOrder();
        for (int i = 0; i < 4; ++i) EXPECT_EQ(cars[i]->getRacePos(), c.positions[i]) << "car " << i;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(scene.getRaceOrder()[i]->getRacePos(), 3 - i);
    }

    // The track order holds every slot by distance, behind first.
    scene.sortCarsTrackOrder();
    const midp::array<TrackObject*>& track = scene.getTrackOrder();
    ASSERT_EQ(track.length, S::MAX_TRACK_OBJECTS);
    for (int j = 1; j < track.length; ++j)
        EXPECT_LE(track[j - 1]->getSplineDistance(), track[j]->getSplineDistance());
}

// Runs the same race twice, since what happens differs: a rival is removed from the scene, while
// the player's knock-out ends the race as lost and leaves the car in place.
TEST_F(DrivingTest, InALapKnockOutTheLastCarGoesWhenTheSecondToLastCompletesALap) {
    for (bool playerLast : {false, true}) {
        SCOPED_TRACE(playerLast ? "the player last" : "a rival last");
        FadeScene& scene = startedRace(Event::TYPE_LAP_KO, 5);
        ASSERT_EQ(scene.getRaceOrder().length, 6);
        ASSERT_EQ(P::racerCount(scene), 6);
        Access::trackFlags(scene) = S::TRACK_FLAG_LAPS;
        P::lapCount(scene) = 5;
        Access::state(scene) = S::STATE_MAIN;
        // Places by distance: the player last or first.
        std::vector<TrackObject*> cars(scene.getRaceOrder().elements(), scene.getRaceOrder().elements() + 6);
        // Brings either the player or all the rivals to the front of the list. Distances grow with
        // the index, so cars[0] is last with 10 and the final one leads with 15; the stable form
        // keeps the rivals' order among themselves.
        std::stable_partition(cars.begin(), cars.end(),
                              [&](TrackObject* o) { return o->isPlayerCar() == playerLast; });
        for (int i = 0; i < 6; ++i) {
            cars[i]->setNumLapsCompleted(0);
            cars[i]->setSplineDistance((10 + i) << 16);
        }
        scene.sortCarsRaceOrder();
        ASSERT_EQ(cars[0]->getRacePos(), 5);
        TrackObject* last = cars[0];
        TrackObject* fifth = cars[1];
        ASSERT_EQ(fifth->getRacePos(), 4);

        // The fourth completing lap 1 knocks nobody out; the fifth does.
        scene.trackObjectFinishedLap(cars[2]);
        EXPECT_TRUE(last->isInitialised());
        // With six cars the fifth is second to last. Once it has completed the lap, the car behind
        // it can no longer do so in time and is out.
        scene.trackObjectFinishedLap(fifth);
        if (playerLast) {
            EXPECT_EQ(scene.getRaceResult(), S::RESULT_LOST);
            EXPECT_EQ(scene.getState(), S::STATE_LOST);
            EXPECT_TRUE(last->isInitialised());
        } else {
            EXPECT_FALSE(last->isInitialised());
            EXPECT_EQ(P::racerCount(scene), 5);
            EXPECT_EQ(scene.getRaceResult(), S::RESULT_NONE);
            // A slot taken again by something else never climbs the race order.
            last->init(TrackObject::TYPE_CIVILIAN_PARKED);
            last->setNumLapsCompleted(9);
            scene.sortCarsRaceOrder();
            // Index 0 is the back of the order. The parked car stays there although its 9 laps
            // would put a racer in front of everyone else.
            EXPECT_EQ(scene.getRaceOrder()[0], last);
            last->destroy();
        }
    }
}

// Completes the player's last lap directly and reads the result. Circuit and sprint go by race
// position, hot car by health, bounty and drift by score, and the highway battle sets no result
// here.
TEST_F(DrivingTest, ThePlayersFinishSetsTheResultByEventType) {
    FadeScene& scene = startedRace(Event::TYPE_CIRCUIT, 1);
    TrackObject& me = player(scene);
    Event& event = engine().getQuickRaceEvent();
    event.m_targetScore = 100;
    struct Case {
        const char* name;
        int type, racePos;
        bool wrecked;
        int score;  // the bounty or drift score
        int result;
        bool ended;  // the finish ends the main state itself
    };
    // The target score is 100, and reaching it exactly wins while 99 loses. Only the hot car and
    // bounty finishes leave the main state at once; the others stay in it with the result already
    // set.
    const Case cases[] = {
        {"circuit first", Event::TYPE_CIRCUIT, 0, false, 0, S::RESULT_WON, false},
        {"circuit second", Event::TYPE_CIRCUIT, 1, false, 0, S::RESULT_LOST, false},
        {"sprint first", Event::TYPE_SPRINT, 0, false, 0, S::RESULT_WON, false},
        {"sprint third", Event::TYPE_SPRINT, 2, false, 0, S::RESULT_LOST, false},
        {"knock-out", Event::TYPE_LAP_KO, 0, false, 0, S::RESULT_WON, false},
        {"hot car whole", Event::TYPE_HOT_CAR, 0, false, 0, S::RESULT_WON, true},
        {"hot car wrecked", Event::TYPE_HOT_CAR, 0, true, 0, S::RESULT_LOST, true},
        {"bounty met", Event::TYPE_BOUNTY, 0, false, 100, S::RESULT_WON, true},
        {"bounty short", Event::TYPE_BOUNTY, 0, false, 99, S::RESULT_LOST, true},
        {"drift met", Event::TYPE_DRIFT_MODE, 0, false, 100, S::RESULT_WON, false},
        {"drift short", Event::TYPE_DRIFT_MODE, 0, false, 99, S::RESULT_LOST, false},
        {"highway battle", Event::TYPE_HWY_BATTLE, 0, false, 0, S::RESULT_NONE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        P::eventType(scene) = c.type;
        P::lapCount(scene) = 3;
        // Earlier cases may have left the main state, set a result or marked the player as
        // finished, so all three are put back before the next finish.
        Access::state(scene) = S::STATE_MAIN;
        Access::raceResult(scene) = S::RESULT_NONE;
        me.unsetFlags(TrackObject::FLAG_FINISHED);
        // Two of three laps are done, which makes the call below complete the last one.
        me.setNumLapsCompleted(2);
        me.setRacePos(c.racePos);
        me.setHealthPercentageF(c.wrecked ? 0 : TrackObject::FULL_HEALTH_PERCENTAGE);
        // Both scores get the same number, so a case need not say which of them its event reads.
        P::bountyScore(scene) = P::driftScore(scene) = c.score;
        scene.trackObjectFinishedLap(&me);
        EXPECT_TRUE(me.hasFinishedRace());
        EXPECT_EQ(scene.getRaceResult(), c.result);
        EXPECT_EQ(scene.getState() != S::STATE_MAIN, c.ended);
    }
}

// Calls the sound step with fixed decisions until the volumes have settled. Wheel spin silences
// the skid loop even when both sides skid, and the sidewalk loop replaces the asphalt one.
TEST_F(DrivingTest, TheTyreLoopsFollowTheSmokeDecisions) {
    FadeScene& scene = startedRace(Event::TYPE_SPRINT, 0);
    TrackObject& me = player(scene);
    me.setSpeedF(me.getTopGearMaxSpeed());
    // Computed from the speed factor as the volume is truncated to a whole number: a factor one
    // unit below 1.0 already gives 74.
    const int asphalt = MathExt::Fmul(me.getSpeedFactor(), 75);  // full level at full speed, 75 or 74
    ASSERT_GE(asphalt, 74);
    struct Case {
        const char* name;
        bool spin, skidA, skidB, sideA;
        int wheelSpin, skid, sidewalk, asphalt;  // volumes once settled
    };
    // The skid values are truncated as well: 0.4 in 16.16 is 26214, and 26214 x 100 / 65536 is
    // 39.99, so 39. Both sides give 0.8 and 79 in the same way.
    const Case cases[] = {
        {"wheel spin on both sides", true, true, true, false, 100, 0, 0, asphalt},
        {"skidding on one side", false, true, false, false, 0, 39, 0, asphalt},  // 0.4 x 100, truncated
        {"skidding on both sides", false, true, true, false, 0, 79, 0, asphalt},
        {"on the sidewalk", false, false, false, true, 0, 0, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 100 steps of 33 ms are 3.3 s, enough for the loops to fade from the volumes of the case
        // before to their new ones.
        for (int i = 0; i < 100; ++i)
            scene.updatePlayerCarSkidSoundEffects(33, c.spin, c.skidA, c.skidB, c.sideA, false);
        const std::vector<std::string> v = sounds.take("volume");
        ASSERT_GE(v.size(), 4u);
        // The last four records are the settled volumes of the four loops, in the fixed order 42,
        // 41, 40, 39. The earlier ones belong to the fade and are ignored.
        const std::vector<std::string> last(v.end() - 4, v.end());
        EXPECT_EQ(last, (std::vector<std::string>{"volume 5 42 " + std::to_string(c.wheelSpin),
                                                  "volume 5 41 " + std::to_string(c.skid),
                                                  "volume 5 40 " + std::to_string(c.sidewalk),
                                                  "volume 5 39 " + std::to_string(c.asphalt)}));
    }
}

// The tilt target and side bits come from the worker thread while the driving step reads them.
TEST_F(DrivingTest, TheDrivingStepReadsTheTiltWhileAnotherThreadWritesIt) {
    FadeScene& scene = startedRace(Event::TYPE_SPRINT, 0);
    Access::state(scene) = S::STATE_MAIN;
    player(scene).setSpeedF(5 << 16);
    // Declared before the thread that captures it by reference, and set before the join, without
    // which the worker's loop would not end.
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        for (int i = 0; !stop.load(std::memory_order_relaxed); ++i) {
            // Target and side bits are two separate atomics with relaxed order. Each value is
            // whole, but a frame may see the new target with the old bits, so the test can check a
            // bound and no exact steering.
            P::tiltTarget(scene).store(i % 2 ? ONE : -ONE, std::memory_order_relaxed);
            Access::tiltSideBits(scene).store(i % 2 ? S::TILT_LEFT_BITS : S::TILT_RIGHT_BITS,
                                              std::memory_order_relaxed);
            std::this_thread::yield();
        }
    });
    for (int i = 0; i < 100; ++i) scene.updateCarMovement(16);
    stop = true;
    worker.join();
    // Whatever readings a frame mixed, the steering stays within its maximum.
    EXPECT_LE(std::abs(P::steering(scene)), 8 * P::baseSteering(scene));
}

// Runs the whole update instead of single steps, from the start sequence to the open road. It
// checks directions and limits, not exact numbers.
TEST_F(DrivingTest, ARaceStartedFromTheGridDrivesThePlayerAlongTheRoad) {
    FadeScene& scene = startedRace(Event::TYPE_SPRINT, 3);
    TrackObject& me = player(scene);
    int frames = 0;
    // The cap of 2000 frames, 32 s of game time, turns a start sequence that does not end into a
    // failed assertion instead of a hang.
    while (scene.getState() != S::STATE_MAIN && frames < 2000) {
        scene.update(16);
        ++frames;
    }
    ASSERT_EQ(scene.getState(), S::STATE_MAIN);
    // Straight on, hands off: the car runs up to speed along the road and stays on it.
    const int start = me.getSplineDistance();
    for (int i = 0; i < 300 && scene.getState() == S::STATE_MAIN; ++i) scene.update(16);
    // Normalised because the car may pass the end of the track, where the plain difference of the
    // two distances would be off by a whole length.
    const int moved = spline(scene).normaliseDistance(me.getSplineDistance() - start);
    EXPECT_GT(moved, 10 << 16) << "about 5 s of full throttle";
    EXPECT_GT(me.getSpeedF(), TrackObject::OFFTRACK_MIN_SPEED_F);
    EXPECT_LE(std::abs(me.getLateralPosF()), TrackObject::OFF_TRACK_F);
    // A tilt steers it sideways, each way.
    for (int tilt : {ONE / 4, -ONE / 4}) {
        SCOPED_TRACE(tilt);
        // The side bits must agree with the sign of the tilt: positive goes with left, as in the
        // other tests that set both.
        Access::tiltSideBits(scene) = tilt > 0 ? S::TILT_LEFT_BITS : S::TILT_RIGHT_BITS;
        P::tiltTarget(scene) = tilt;
        const int before = me.getLateralPosF();
        for (int i = 0; i < 20; ++i) scene.update(16);
        // The product is positive only if the car moved to the side of the tilt's sign. It needs
        // 64 bits: a shift of 2.0 is 131072, and times 16384 that is already 2^31, one more than
        // an int holds.
        EXPECT_GT(static_cast<int64_t>(me.getLateralPosF() - before) * tilt, 0);
    }
    // The rivals race too, and the race order follows the road.
    for (int i = 0; i < scene.getRaceOrder().length; ++i) {
        TrackObject* car = scene.getRaceOrder()[i];
        EXPECT_GT(car->getSpeedF(), 0) << "slot " << car->getID();
        if (i > 0) {
            // The order starts with the last car, so the entry before a car is the one behind it
            // and must not count as ahead by laps and distance.
            TrackObject* behind = scene.getRaceOrder()[i - 1];
            EXPECT_FALSE(scene.carIsAhead(behind->getNumLapsCompleted(), behind->getSplineDistance(),
                                          car->getNumLapsCompleted(), car->getSplineDistance()));
        }
    }
}

}  // namespace
