// Police cars, attackers and the helicopter: the attack check, tailing, ramming and chasing, the
// chase targets, pursuers spreading apart, the wreck's removal and the helicopter's lead.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

#include "engine/tables/Event.h"
#include "framework/MathExt.h"
#include "tests/track/TrackObjectFixture.h"

namespace {

using T = TrackObject;
// 1.0 in 16.16 fixed point, defined again because the fixture's own constant is protected and the
// case tables below stand outside the class.
constexpr int ONE = 1 << 16;
constexpr int DT = FakeRaceScene::FRAME_MS;
constexpr int PLAYER_AT = 100 * ONE;
constexpr int ATTACKER = 15;  // the attacker type that runs the state machine

class TrackObjectHostiles : public TrackObjectFixture {
protected:
    void SetUp() override {
        // The base set-up makes the event a circuit, so the type can only be changed after it.
        // Tests that need another event set it themselves, before they create their cars.
        TrackObjectFixture::SetUp();
        event().m_type = Event::TYPE_COP_TAKEOUT;
    }
    Event& event() { return engine().getQuickRaceEvent(); }

    // The player car at PLAYER_AT on the loop, lateral 0, top speed 8.0.
    TrackObject& player() {
        TrackObject& car = slot();
        EXPECT_TRUE(car.init(T::TYPE_PLAYER));
        // A single gear is enough: its maximum of 8.0 is then also the car's top speed, from which
        // the chase targets are worked out.
        midp::array<int> accel(1), minimum(1), maximum(1);
        accel[0] = ONE;
        maximum[0] = 8 * ONE;
        car.setGearData(accel, minimum, maximum);
        car.setLocation(PLAYER_AT, 0);
        scene.playerCar = &car;
        return car;
    }
    // A hostile `ahead` of the player (negative: behind it) in the state.
    TrackObject& hostile(int type, int ahead, short state) {
        TrackObject& car = slot();
        // init takes the scene's player car as the hostile's target, so player() has to be called
        // before this helper.
        EXPECT_TRUE(car.init(type));
        car.setLocation(PLAYER_AT + ahead, 0);
        // The state is entered last because an entry can copy a lateral position, the target's for
        // a tail and the car's own for a wreck.
        car.stateTransition(state);
        return car;
    }
    // Runs the hostile step until the state changes (at most `limit` frames): the frames taken.
    static int framesUntilLeaving(TrackObject& car, int limit) {
        // The frame that changes the state is counted too. A car that never leaves its state
        // returns the limit itself, which callers use as the mark for never.
        const short state = car.getState();
        int frames = 0;
        while (car.getState() == state && frames < limit) {
            car.updateTypeAttacker(DT);
            ++frames;
        }
        return frames;
    }
};

// One row of the attack check: a hostile in state `from` crosses the border of the check range and
// must end up in state `to`.
struct AttackCase {
    int type;
    short from;
    bool otherAttacking;
    int side;  // +1: the hostile ahead of the player, -1 behind it
    short to;
};

class HostileAttackCheck : public TrackObjectHostiles, public ::testing::WithParamInterface<AttackCase> {};

// Three steps change one condition at a time: outside the range, inside it but not racing, and
// inside it while racing. Only the last may start a pursuit.
TEST_P(HostileAttackCheck, StartsOnEnteringTheCheckRange) {
    const AttackCase& c = GetParam();
    player();
    scene.otherAttackerAttacking = c.otherAttacking;
    // One raw unit, 1/65536, beyond the range; the later steps stand exactly on the border, which
    // shows that the range includes its end.
    TrackObject& car = hostile(c.type, c.side * (T::COP_CHECK_RANGE_F + 1), c.from);
    car.updateTypeAttacker(DT);
    EXPECT_EQ(car.getState(), c.from) << "just outside the range";
    scene.mainState = false;
    car.setLocation(PLAYER_AT + c.side * T::COP_CHECK_RANGE_F, 0);
    car.updateTypeAttacker(DT);
    EXPECT_EQ(car.getState(), c.from) << "outside the racing state";
    EXPECT_EQ(scene.count("startPursuit"), 0);

    // The car has not moved since the step before, so the racing state alone lets the attack
    // begin.
    scene.mainState = true;
    car.updateTypeAttacker(DT);
    EXPECT_EQ(car.getState(), c.to);
    EXPECT_TRUE(car.getFlags(T::FLAG_IN_PURSUIT));
    EXPECT_EQ(scene.count("startPursuit"), 1);
    // A police car switches its siren on (one of the two manual sirens, full volume).
    const bool siren = std::any_of(sounds.calls.begin(), sounds.calls.end(), [](const std::string& call) {
        return call == "play 6 125 100" || call == "play 6 126 100";
    });
    EXPECT_EQ(siren, c.type == T::TYPE_COP);
    EXPECT_EQ(car.isSirenActive(), c.type == T::TYPE_COP);
}

// Each type, each starting state and each side appears once with a tail and once with a chase. The
// outcome therefore follows from the other attacker alone: a chase if one is already attacking,
// otherwise a tail.
INSTANTIATE_TEST_SUITE_P(Cases, HostileAttackCheck,
                         ::testing::Values(AttackCase{T::TYPE_COP, T::STATE_IDLE, false, 1, T::STATE_TAIL},
                                           AttackCase{T::TYPE_COP, T::STATE_CRUISE, true, -1, T::STATE_CHASE},
                                           AttackCase{ATTACKER, T::STATE_IDLE, true, 1, T::STATE_CHASE},
                                           AttackCase{ATTACKER, T::STATE_CRUISE, false, -1, T::STATE_TAIL}));

TEST_F(TrackObjectHostiles, IdlePoliceRollOnlyOutsideHotCarEvents) {
    struct Case {
        int type;
        int eventType;
        int speed;  // after one idle step from 1.0, the target speed 3.75 of the cruise entry
        int target;
    } cases[] = {
        {T::TYPE_COP, Event::TYPE_COP_TAKEOUT, ONE, T::COP_MAX_IDLE_SPEED_F},
        {T::TYPE_COP, Event::TYPE_HOT_CAR, 0, T::CIV_MAX_SPEED_LEFT_F},
        {ATTACKER, Event::TYPE_COP_TAKEOUT, 0, T::CIV_MAX_SPEED_LEFT_F},
    };
    player();
    for (const Case& c : cases) {
        event().m_type = static_cast<signed char>(c.eventType);
        // A new slot for each row, so that no speed or target is left over from the row before.
        TrackObject& car = slot();
        ASSERT_TRUE(car.init(c.type));
        car.setLocation(PLAYER_AT + 50 * ONE, 0);
        // init leaves a hostile cruising with a target speed of 3.75, and entering the idle state
        // does not touch it. The rows that stand still therefore still read 3.75 after the step.
        car.stateTransition(T::STATE_IDLE);
        car.setSpeedF(ONE);
        car.updateTypeAttacker(DT);
        EXPECT_EQ(car.getSpeedF(), c.speed) << c.type << " in event " << c.eventType;
        EXPECT_EQ(car.getTargetSpeedF(), c.target) << c.type << " in event " << c.eventType;
    }
}

TEST_F(TrackObjectHostiles, AHostileWithoutTargetDropsToCruise) {
    player();
    TrackObject& car = hostile(T::TYPE_COP, ONE, T::STATE_RAM);
    // The target is removed only now because init has just set it to the player. The step has to
    // notice the null target before a ram steers by it.
    car.setTargetCar(nullptr);
    car.setSpeedF(ONE);
    car.updateTypeAttacker(DT);
    EXPECT_EQ(car.getState(), T::STATE_CRUISE);
    EXPECT_TRUE(car.isAccelerating());
    EXPECT_EQ(scene.count("startPursuit"), 0);
}

// The waiting time falls in a straight line from 3000 ms at aggression 0 to 500 ms at 1.0, which
// gives 1750 ms at 0.5. Frames are whole steps of 40 ms: 3000 is reached exactly in frame 75, 1750
// is passed in frame 44 (1760 ms) and 500 in frame 13 (520 ms).
TEST_F(TrackObjectHostiles, TailingTurnsIntoARamAfterTheAggressionScaledTime) {
    struct Case {
        int aggression;
        int ahead;  // the hostile ahead of its target
        int frames;
    } cases[] = {
        {0, ONE, 3000 / DT},               // 3000 ms
        {ONE / 2, ONE, 1760 / DT},         // 1750 ms
        {ONE, ONE, 500 / DT + 1},          // 500 ms
        {ONE, 3 * ONE - 1, 500 / DT + 1},  // the far end of ram range
        {ONE, 3 * ONE, 1000},              // just out of range: never
        {ONE, -ONE / 2, 1000},             // the target ahead by more than 0.4: never
    };
    player();
    for (const Case& c : cases) {
        // The skill has to be in the event before the hostile is created, since init copies it
        // into the car.
        event().m_hostileSkill = c.aggression;
        TrackObject& car = hostile(ATTACKER, c.ahead, T::STATE_TAIL);
        ASSERT_EQ(car.getAggressionF(), c.aggression);
        // A limit of 1000 frames is 40 seconds, far beyond the longest wait of 3 seconds.
        EXPECT_EQ(framesUntilLeaving(car, 1000), c.frames) << c.aggression << " " << c.ahead;
        EXPECT_EQ(car.getState(), c.frames < 1000 ? T::STATE_RAM : T::STATE_TAIL);
        // The rows that never ram expect 0 as well: while the target is out of range no time
        // builds up.
        EXPECT_EQ(car.getProximityTime(), 0) << "leaving the tail resets the proximity time";
    }
}

TEST_F(TrackObjectHostiles, ARamEndsOnContactOrWithANewDecisionAfterItsTime) {
    TrackObject& target = player();
    // A target off the centre line makes the steering visible, since a lateral target left at 0
    // would not match it.
    target.setLateralPosF(ONE / 2);
    for (bool other : {false, true}) {
        scene.otherAttackerAttacking = other;
        TrackObject& car = hostile(ATTACKER, ONE, T::STATE_RAM);
        // 1500 ms without contact steer into the target's lane.
        for (int frame = 0; frame < T::RAM_TIME / DT; ++frame) car.updateTypeAttacker(DT);
        EXPECT_EQ(car.getState(), T::STATE_RAM);
        EXPECT_EQ(car.getLateralTargetF(), ONE / 2);
        // The loop ran 37 frames, 1480 ms, which is still below the 1500 ms of a ram. This 38th
        // frame passes the limit and decides anew, with the same rule as the attack check.
        car.updateTypeAttacker(DT);
        EXPECT_EQ(car.getState(), other ? T::STATE_CHASE : T::STATE_TAIL);
    }
    // The other attacker is still set from the loop's last pass, so a new decision would give a
    // chase here. The tail expected below shows that contact ends the ram without asking.
    TrackObject& car = hostile(ATTACKER, ONE, T::STATE_RAM);
    car.updateTypeAttacker(DT);
    // Contact is set by hand, because this test runs only the attacker step and no collision
    // check.
    car.setColliding(true);
    car.updateTypeAttacker(DT);
    EXPECT_EQ(car.getState(), T::STATE_TAIL);
}

TEST_F(TrackObjectHostiles, AChaseDecidesAgainEveryThreeAndAHalfSeconds) {
    player();
    TrackObject& car = hostile(ATTACKER, ONE, T::STATE_CHASE);
    car.updateTypeAttacker(DT);  // the decision timer starts at -1: decides at once
    EXPECT_EQ(car.getState(), T::STATE_TAIL);
    // The deciding step restarts the timer at its full length and takes nothing off for its own
    // frame.
    EXPECT_EQ(car.getDecisionTimer(), T::CHASE_DECISION_TIME);
}

TEST_F(TrackObjectHostiles, ThePoliceDotBlinksInCyclesOfTwoHundredMilliseconds) {
    player();
    TrackObject& cop = hostile(T::TYPE_COP, 50 * ONE, T::STATE_CRUISE);
    // The first step loads 200 and each further one takes off 40. The 0 stands for one frame
    // before the next step loads 200 again, so a full cycle takes six frames.
    const int expected[] = {200, 160, 120, 80, 40, 0, 200, 160};
    for (int time : expected) {
        cop.updateTypeAttacker(DT);
        EXPECT_EQ(cop.getCopDotTime(), time);
    }
    // Outside the state machine's states the step does nothing at all.
    cop.stateTransition(T::STATE_DEFAULT);
    cop.updateTypeAttacker(DT);
    // Still the last value of the list; a timer that kept running would read 120.
    EXPECT_EQ(cop.getCopDotTime(), 160);
}

TEST_F(TrackObjectHostiles, AWreckIsFreedTwoSecondsAfterDeathOnceThePlayerIsAhead) {
    TrackObject& target = player();
    // The wreck lies first 10.0 behind the player and then 10.0 ahead, which separates the two
    // conditions for its removal: the time since death and the player having passed.
    for (int side : {-1, 1}) {
        TrackObject& cop = hostile(T::TYPE_COP, side * 10 * ONE, T::STATE_CRUISE);
        cop.startDying();
        // This step turns the dying car into a wreck, and the removal time is counted from the
        // frames after it.
        cop.update(DT);
        ASSERT_EQ(cop.getState(), T::STATE_DEAD);
        int frames = 0;
        // 200 frames are 8 seconds, four times the removal time, so a wreck that is still there is
        // being held by its position.
        while (cop.isInitialised() && frames < 200) {
            cop.update(DT);
            ++frames;
            // The slot outlives the object in it, so the speed can still be read after the frame
            // that freed the car.
            EXPECT_EQ(cop.getSpeedF(), 0);
        }
        if (side < 0) {
            EXPECT_EQ(frames, T::WRECK_REMOVAL_TIME / DT);
        } else {
            // The player has not passed it: it rests until the player has.
            EXPECT_TRUE(cop.isInitialised());
            // The wreck lies at 110.0 and the player jumps to 111.0. Its time is long over, so the
            // very next step frees it.
            target.setLocation(PLAYER_AT + 11 * ONE, 0);
            cop.update(DT);
            EXPECT_FALSE(cop.isInitialised());
        }
    }
    // Both wrecks are gone, so the cop counter and the police groups have to be back at zero; a
    // group that was not returned would show here.
    EXPECT_EQ(scene.copCount, 0);
    EXPECT_EQ(scene.policeGroupsInUse, 0);
}

TEST_F(TrackObjectHostiles, ADeadCopLeavesThePursuitAndCrashes) {
    player();
    // A pursuit starts only in the racing state, and the first cop has to be in one before it
    // dies.
    scene.mainState = true;
    TrackObject& chasing = hostile(T::TYPE_COP, ONE, T::STATE_IDLE);
    chasing.updateTypeAttacker(DT);
    ASSERT_TRUE(chasing.getFlags(T::FLAG_IN_PURSUIT));
    // This cop never joins a pursuit. Its death is still reported to the scene but must not stop a
    // pursuit, hence one stop against two deaths below.
    TrackObject& idle = hostile(T::TYPE_COP, 50 * ONE, T::STATE_IDLE);
    for (TrackObject* cop : {&chasing, &idle}) cop->copDied();
    EXPECT_EQ(scene.count("stopPursuit"), 1);
    EXPECT_EQ(scene.count("signalCopDied"), 2);
    for (TrackObject* cop : {&chasing, &idle}) {
        EXPECT_TRUE(cop->isCrashing());
        EXPECT_FALSE(cop->getFlags(T::FLAG_IN_PURSUIT));
    }
}

// Ten ahead of the player, round the lap line on a circuit; on a point-to-point track it stops at
// the finish instead of jumping back to the start.
TEST_F(TrackObjectHostiles, TheHelicopterHoversTenAheadOfThePlayerUpToAnOpenTracksEnd) {
    TrackObject& target = player();
    TrackObject& chopper = slot();
    ASSERT_TRUE(chopper.init(T::TYPE_CHOPPER));
    EXPECT_EQ(chopper.getState(), T::STATE_CHOPPER);
    const int end = spline.getMaxDistance();
    // The last position takes the lead over the lap line: from 3.0 before the end the helicopter
    // lands 7.0 after the start, and the distance measured round the loop is still 10.0.
    for (int at : {0, 100 * ONE, end - 3 * ONE}) {
        target.setLocation(at, 0);
        chopper.update(DT);
        EXPECT_EQ(target.getSplineDistanceTo(&chopper), T::CHOPPER_LEAD_F) << at;
    }
    // With this value the scene's track counts as point-to-point, on the same spline.
    scene.trackFlags = 2;
    // From 10.0 before the end the lead just reaches the finish; from 3.0 before it the helicopter
    // would be 7.0 too far and is held at the finish.
    for (auto [at, expected] :
         {std::pair{100 * ONE, 110 * ONE}, {end - 10 * ONE, end}, {end - 3 * ONE, end}}) {
        target.setLocation(at, 0);
        chopper.update(DT);
        EXPECT_EQ(chopper.getSplineDistance(), expected) << at;
    }
}

struct ChaseCase {
    const char* name;
    int eventType;
    bool aggressive;
    // A negative value puts the hostile in front. The headings of the table speak of the target,
    // so "fallen behind" means that the target is behind the hostile.
    int e;  // the target's distance minus the hostile's
    int targetSpeed;
    bool boosting;
    int speed;  // the hostile's
    int offTrack;
    int expectedTarget;  // UNCHANGED: as before
    bool braking;
    int expectedLateral;  // UNCHANGED: as before
};

// A value that none of the expected branches produces. It is written into both targets before the
// step, so reading it back proves that the step left the field alone.
constexpr int UNCHANGED = 0x7EEEEEEE;
// 0.5 is 32768 and 0.8 is 52428 after cutting, so the lane is 32768 - 52428 = -19660.
constexpr int BESIDE = -19660;  // 0.8 to the left of the target at 0.5

class HostileChase : public TrackObjectHostiles, public ::testing::WithParamInterface<ChaseCase> {};

TEST_P(HostileChase, TargetsSpeedAndLane) {
    const ChaseCase& c = GetParam();
    event().m_type = static_cast<signed char>(c.eventType);
    TrackObject& target = player();
    target.setLateralPosF(ONE / 2);
    target.setSpeedF(c.targetSpeed);
    if (c.boosting) target.turnBoostOn();
    TrackObject& car = hostile(ATTACKER, -c.e, T::STATE_CHASE);
    // Speed and targets are written after the hostile has entered the chase, so that they replace
    // whatever init and the state's entry set.
    car.setSpeedF(c.speed);
    car.setTargetSpeedF(UNCHANGED);
    car.setLateralTargetF(UNCHANGED);
    // The accelerating flag is set beforehand in every row, because the test expects the step to
    // clear it whichever branch is taken.
    car.setFlags(c.offTrack | T::FLAG_ACCELERATING);
    // The chase step is called directly, past the state machine, so that no decision can change
    // the state first.
    car.updateTargetChase(DT, c.aggressive);
    EXPECT_EQ(car.getTargetSpeedF(), c.expectedTarget);
    EXPECT_EQ(car.isBraking(), c.braking);
    EXPECT_FALSE(car.isAccelerating());
    EXPECT_EQ(car.getLateralTargetF(), c.expectedLateral);
}

constexpr int TS = 4 * ONE;  // the target's speed in most rows

INSTANTIATE_TEST_SUITE_P(Cases, HostileChase,
                         ::testing::Values(
                             // Fallen behind (beyond 3.0 aggressive, 1.0 gentle): by event.
                             ChaseCase{"circuit_holds", Event::TYPE_CIRCUIT, true, -4 * ONE, TS, false,
                                       5 * ONE, 0, UNCHANGED, false, UNCHANGED},
                             ChaseCase{"takeout_waits", Event::TYPE_COP_TAKEOUT, true, -4 * ONE, TS, false,
                                       5 * ONE, 0, 235929, false, UNCHANGED},
                             ChaseCase{"takeout_waits_half_for_nitro", Event::TYPE_COP_TAKEOUT, true,
                                       -4 * ONE, TS, true, 5 * ONE, 0, 117964, false, UNCHANGED},
                             ChaseCase{"takeout_gentle_from_1_5", Event::TYPE_COP_TAKEOUT, false,
                                       -3 * ONE / 2, TS, false, 5 * ONE, 0, 235929, false, UNCHANGED},
                             ChaseCase{"chasedown_holds_3", Event::TYPE_CHASEDOWN, true, -4 * ONE, TS, false,
                                       5 * ONE, 0, 3 * ONE, false, UNCHANGED},
                             ChaseCase{"sprint_brakes", Event::TYPE_SPRINT, true, -4 * ONE, TS, false,
                                       5 * ONE, 0, UNCHANGED, true, UNCHANGED},
                             ChaseCase{"hot_car_standing_stops", Event::TYPE_HOT_CAR, true, -4 * ONE, TS,
                                       false, 0, 0, 0, false, UNCHANGED},
                             // Slightly behind: 0.99 of its speed when faster than 0.8 of it.
                             ChaseCase{"takeout_slightly_behind", Event::TYPE_COP_TAKEOUT, true, -2 * ONE, TS,
                                       false, 5 * ONE, 0, 259522, false, BESIDE},
                             ChaseCase{"circuit_slightly_behind", Event::TYPE_CIRCUIT, true, -2 * ONE, TS,
                                       false, 5 * ONE, 0, 259522, false, UNCHANGED},
                             ChaseCase{"slightly_behind_already_slow", Event::TYPE_COP_TAKEOUT, true,
                                       -2 * ONE, TS, false, 3 * ONE, 0, UNCHANGED, false, BESIDE},
                             ChaseCase{"slightly_behind_on_nitro", Event::TYPE_COP_TAKEOUT, true, -2 * ONE,
                                       TS, true, 5 * ONE, 0, UNCHANGED, false, BESIDE},
                             // Close behind: 1.2 of its speed, at least 2.0, beside it.
                             ChaseCase{"close_behind", Event::TYPE_CIRCUIT, true, -ONE, TS, false, 5 * ONE, 0,
                                       314572, false, BESIDE},
                             ChaseCase{"close_behind_slow_target", Event::TYPE_CIRCUIT, true, -ONE, ONE,
                                       false, 5 * ONE, 0, 2 * ONE, false, BESIDE},
                             // Ahead within 3.0: 1.5 of its top speed, braking above 1.2 of it.
                             ChaseCase{"ahead_catching_up", Event::TYPE_CIRCUIT, true, ONE, TS, false,
                                       5 * ONE, 0, 12 * ONE, false, BESIDE},
                             ChaseCase{"ahead_too_fast", Event::TYPE_CIRCUIT, true, ONE, TS, false, 10 * ONE,
                                       0, 12 * ONE, true, BESIDE},
                             ChaseCase{"ahead_off_track", Event::TYPE_CIRCUIT, true, ONE, TS, false, 5 * ONE,
                                       T::FLAG_OFF_TRACK, 12 * ONE, false, 0},
                             ChaseCase{"ahead_3_to_6", Event::TYPE_CIRCUIT, true, 4 * ONE, TS, true, 5 * ONE,
                                       0, 157286, false, UNCHANGED},
                             ChaseCase{"far_ahead", Event::TYPE_CIRCUIT, true, 7 * ONE, TS, false, 5 * ONE, 0,
                                       12 * ONE, false, UNCHANGED},
                             ChaseCase{"far_ahead_on_nitro", Event::TYPE_CIRCUIT, true, 7 * ONE, TS, true,
                                       5 * ONE, T::FLAG_FAR_OFF_TRACK, 6 * ONE, false, 0}),
                         [](const ::testing::TestParamInfo<ChaseCase>& info) {
                             // The row's name becomes part of the test's name, so it has to be
                             // unique and may hold only letters, digits and underscores.
                             return std::string(info.param.name);
                         });

TEST_F(TrackObjectHostiles, AbsurdCarSpeedsSaturateTheChaseTargets) {
    TrackObject& target = player();
    midp::array<int> accel(1), minimum(1), maximum(1);
    maximum[0] = INT_MAX;
    target.setGearData(accel, minimum, maximum);
    target.setSpeedF(INT_MAX);
    // These distances reach the branches that scale the target's speed by 1.2 and its top speed by
    // 1.5. Either product exceeds an int here and has to stop at INT_MAX instead of wrapping to a
    // negative speed.
    for (int e : {-ONE, ONE, 7 * ONE}) {
        TrackObject& car = hostile(ATTACKER, -e, T::STATE_CHASE);
        car.updateTargetChase(DT, true);
        EXPECT_EQ(car.getTargetSpeedF(), INT_MAX) << e;
    }
}

TEST_F(TrackObjectHostiles, PursuersAheadOfTheTargetSpreadApart) {
    player();
    struct Placed {
        int ahead, lateral;
    } placed[] = {{ONE, 6554}, {ONE, 19661}, {ONE, ONE}, {-ONE, -ONE}};
    TrackObject* cars[4];
    for (int i = 0; i < 4; ++i) {
        cars[i] = &hostile(ATTACKER, placed[i].ahead, T::STATE_CHASE);
        cars[i]->setLateralPosF(placed[i].lateral);
        // All four join the pursuit before any of them steps, since a pursuer can only keep away
        // from those the scene knows.
        scene.startPursuit(cars[i]);
    }
    for (TrackObject* car : cars) car->updateTypeAttackerForward();
    // The two within 0.5 of each other push apart by 4 x (0.5 - 0.2); the others follow the
    // target's lane (the one behind the target does not spread at all).
    const int push = 4 * (ONE / 2 - (19661 - 6554));
    // The push is 4 x (32768 - 13107) = 78644, about 1.2. Both cars get the same amount although
    // one steps after the other, because the step sets lateral targets and leaves the positions
    // alone.
    EXPECT_EQ(cars[0]->getLateralTargetF(), -push);
    EXPECT_EQ(cars[1]->getLateralTargetF(), push);
    EXPECT_EQ(cars[2]->getLateralTargetF(), 0);
    EXPECT_EQ(cars[3]->getLateralTargetF(), 0);
}

}  // namespace
