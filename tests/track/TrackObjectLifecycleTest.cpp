// Road objects from init to destroy: the per-type set-up, the scene's counters given back in
// pairs, refused types, the player car's sounds, gear data and damage.
#include <gtest/gtest.h>

#include <algorithm>

#include "framework/MathExt.h"
#include "tests/track/TrackObjectFixture.h"

namespace {

using T = TrackObject;

// How the expected appearance is found: none (-1), the player's active car, one of the civilian
// cars, the fixed police car, or the car the objects table gives for the type.
enum class Look { None, ActiveCar, Civilian, Cop, ObjectCar };

// The state expected straight after init of one type. The counters are those of a scene that holds
// only this object, so they show directly what init has added.
struct InitCase {
    int type;
    int flags;
    Look look;
    int speed, target, accel, gearMax;
    int lateral, lateralTarget, lateralSpeed;  // lateral speed -1: crossing traffic's draw
    int direction;
    int braking, brakingInc;
    short state;
    int civ, latCiv, racers, cops;  // the scene's counters after init
};

constexpr int CIV_FLAGS = T::FLAG_CAR | T::FLAG_DESPAWN | T::FLAG_AI_DECISION | T::FLAG_RAGDOLL;
constexpr int HOSTILE_FLAGS = T::FLAG_CAR | T::FLAG_AI_DECISION | T::FLAG_CROSSED_LINE | T::FLAG_HOSTILE;
constexpr int COP_FLAGS = HOSTILE_FLAGS | T::FLAG_POLICE_LIGHTS;
constexpr int B = T::DEFAULT_BRAKING_F, BI = T::DEFAULT_BRAKING_INC_F;
constexpr int CB = T::CIV_DEFAULT_BRAKING_INIT_F, CBI = T::CIV_DEFAULT_BRAKING_INC_F;
constexpr int V = 245760, A = 40960, L = 45875;  // 3.75, 0.625, 0.7

// Types 5 and 6 mirror each other: the lanes are 0.7 and -0.7 and the direction is 0 and 1. Types
// 7 and 8 look like civilians but raise no counter, so destroying them must not lower one either.
// Types 11 and 12 share all their values, since a placed cop turns into an ordinary one.
const InitCase INIT_CASES[] = {
    // type flags look speed target accel gearMax lat latTarget latSpeed dir braking inc state counters
    {0, T::FLAG_CAR | T::FLAG_VISIBLE, Look::ActiveCar, 0, 0, 0, 0, 0, 0, 0, 0, B, BI, 0, 0, 0, 1, 0},
    {1, T::FLAG_CAR | T::FLAG_RACER | T::FLAG_AI_DECISION, Look::None, 81920, 122880, 0, 0, 0, 0, 0, 0, B, BI,
     0, 0, 0, 1, 0},
    {2, 0, Look::None, 0, 0, 0, 0, 0, 0, 0, 0, B, BI, 0, 0, 0, 0, 0},
    {3, T::FLAG_CAR | T::FLAG_RACER | T::FLAG_AI_DECISION | T::FLAG_AI_SPEEDUP, Look::None, 0, 0, 0, 0, -L, 0,
     0, 0, -2, BI, 0, 0, 0, 1, 0},
    {4, T::FLAG_CAR | T::FLAG_RACER, Look::None, 0, 0, 0, 0, 0, 0, 0, 0, B, BI, 0, 0, 0, 1, 0},
    {5, CIV_FLAGS, Look::Civilian, V, V, A, V, L, L, 0, 0, CB, CBI, 0, 1, 0, 0, 0},
    {6, CIV_FLAGS, Look::Civilian, V, V, A, V, -L, -L, 13107, 1, B, BI, 0, 1, 0, 0, 0},
    {7, T::FLAG_CAR | T::FLAG_DESPAWN | T::FLAG_RAGDOLL, Look::Civilian, 0, 0, 0, 0, 0, 0, 0, 0, CB, CBI, 0,
     0, 0, 0, 0},
    {8, T::FLAG_CAR | T::FLAG_DESPAWN | T::FLAG_RAGDOLL, Look::Civilian, 0, 0, 0, 0, 0, 0, 0, 1, CB, CBI, 0,
     0, 0, 0, 0},
    {9, CIV_FLAGS, Look::Civilian, 0, 0, A, V, 0, 0, -1, 3, CB, CBI, 0, 0, 1, 0, 0},
    {10, 0, Look::None, 0, 0, 0, 0, 0, 0, 0, 0, B, BI, T::STATE_CHOPPER, 0, 0, 0, 0},
    {11, COP_FLAGS, Look::Cop, 0, V, 0, 0, L, L, 0, 0, T::COP_DEFAULT_BRAKING_F, BI, T::STATE_CRUISE, 0, 0, 0,
     1},
    {12, COP_FLAGS, Look::Cop, 0, V, 0, 0, L, L, 0, 0, T::COP_DEFAULT_BRAKING_F, BI, T::STATE_CRUISE, 0, 0, 0,
     1},
    {13, HOSTILE_FLAGS, Look::ObjectCar, 0, V, 0, 0, L, L, 0, 0, T::COP_DEFAULT_BRAKING_F, BI,
     T::STATE_CRUISE, 0, 0, 0, 0},
    {18, HOSTILE_FLAGS, Look::ObjectCar, 0, V, 0, 0, L, L, 0, 0, T::COP_DEFAULT_BRAKING_F, BI,
     T::STATE_CRUISE, 0, 0, 0, 0},
    {19, T::FLAG_PROP, Look::None, 0, 0, 0, 0, 0, 0, 0, 0, B, BI, 0, 0, 0, 0, 0},
    {41, T::FLAG_PROP, Look::None, 0, 0, 0, 0, 0, 0, 0, 0, B, BI, 0, 0, 0, 0, 0},
    {43, T::FLAG_NO_COLLISION, Look::None, 0, 0, 0, 0, 0, 0, 0, 0, B, BI, 0, 0, 0, 0, 0},
    {44, T::FLAG_PROP, Look::None, 0, 0, 0, 0, 0, 0, 0, 0, B, BI, 0, 0, 0, 0, 0},
};

class TrackObjectInit : public TrackObjectFixture, public ::testing::WithParamInterface<InitCase> {};

TEST_P(TrackObjectInit, SetsTheTypesValuesAndGivesTheCountersBackOnDestroy) {
    const InitCase& c = GetParam();
    TrackObject& object = slot();
    ASSERT_TRUE(object.init(c.type));

    EXPECT_EQ(object.getObjectType(), c.type == T::TYPE_PLACED_COP ? T::TYPE_COP : c.type);
    // Goes through all 32 bits, the sign bit included, and ends when the shift leaves 0. A flag
    // set in excess is found just as well as one not set.
    for (int bit = 1; bit != 0; bit <<= 1)
        EXPECT_EQ(object.getFlags(bit), (c.flags & bit) != 0) << "flag " << bit;
    EXPECT_EQ(object.getSpeedF(), c.speed);
    EXPECT_EQ(object.getTargetSpeedF(), c.target);
    EXPECT_EQ(object.getAccelerationF(), c.accel);
    EXPECT_EQ(object.getCurrentGearMaxSpeedF(), c.gearMax);
    EXPECT_EQ(object.getLateralPosF(), c.lateral);
    EXPECT_EQ(object.getLateralTargetF(), c.lateralTarget);
    // The drawn speed of crossing traffic has no single expected value; its range is checked by a
    // test of its own.
    if (c.lateralSpeed >= 0) {
        EXPECT_EQ(object.getLateralSpeedF(), c.lateralSpeed);
    }
    EXPECT_EQ(object.getDirection(), c.direction);
    EXPECT_EQ(object.getBrakingF(), c.braking);
    EXPECT_EQ(object.getBrakingIncF(), c.brakingInc);
    EXPECT_EQ(object.getCurrentBrakingF(), -1);
    EXPECT_EQ(object.getState(), c.state);
    switch (c.look) {
        case Look::None:
            EXPECT_EQ(object.getAppearance(), -1);
            break;
        case Look::ActiveCar:
            EXPECT_EQ(object.getAppearance(), engine().rmsGetActiveCarIndex());
            break;
        case Look::Civilian:
            // The type does not fix which civilian car is used, so only membership in the list can
            // be checked.
            EXPECT_TRUE(std::ranges::find(T::CIVILIAN_CARS, object.getAppearance()) !=
                        std::end(T::CIVILIAN_CARS));
            break;
        case Look::Cop:
            EXPECT_EQ(object.getAppearance(), T::COP_APPEARANCE);
            break;
        case Look::ObjectCar:
            EXPECT_EQ(object.getAppearance(), engine().getObjectCarType(c.type));
            break;
    }
    // Every object starts with the same walls, health, laps and gears.
    EXPECT_EQ(object.getLeftWallF(), -T::DEFAULT_WALL_F);
    EXPECT_EQ(object.getRightWallF(), T::DEFAULT_WALL_F);
    EXPECT_EQ(object.getHealthPercentageF(), T::FULL_HEALTH_PERCENTAGE);
    EXPECT_EQ(object.getNumLapsCompleted(), -1);
    EXPECT_EQ(object.getNumGears(), 1);
    EXPECT_EQ(object.getBoostTimeRemaining(), T::BOOST_TIME_FULL_F);
    // Looked up under the type given to init and not the object's own, which differs for a placed
    // cop.
    const int h = engine().getObjectHealthMultiplier(c.type);
    // The object keeps the inverse of the table's value, so that damage needs a multiplication
    // only. 0xFFFF is one unit below 1.0. A table value of 0 gives 0, which avoids the division
    // and makes the object indestructible.
    EXPECT_EQ(object.getHealthMultiplierF(), h == 0 ? 0 : MathExt::Fdiv(0xFFFF, h));

    EXPECT_EQ(scene.civCount, c.civ);
    EXPECT_EQ(scene.latCivCount, c.latCiv);
    EXPECT_EQ(scene.racerCount, c.racers);
    EXPECT_EQ(scene.copCount, c.cops);

    object.destroy();
    EXPECT_FALSE(object.isInitialised());
    EXPECT_FALSE(object.getFlags(~0));
    // The sum is enough, as no row raises more than one of the four counters.
    EXPECT_EQ(scene.civCount + scene.latCivCount + scene.racerCount + scene.copCount, 0);
    // Giving the assets back is the last thing destroy asks of the scene.
    EXPECT_EQ(scene.calls.back(), (FakeRaceScene::Call{"destroyTrackObjectAssets", &object, {}}));
}

// The type number names the test, so a type may appear only once in the table.
INSTANTIATE_TEST_SUITE_P(Types, TrackObjectInit, ::testing::ValuesIn(INIT_CASES),
                         [](const auto& info) { return "type" + std::to_string(info.param.type); });

TEST_F(TrackObjectFixture, RefusedTypesFreeTheSlotAndLeaveTheCountersAlone) {
    TrackObject& object = slot();
    // The type refused by rule, two negative ones, the first number past the end and one far
    // beyond it.
    for (int type : {T::TYPE_REFUSED, -1, -7, T::TYPE_COUNT, 1000}) {
        SCOPED_TRACE(type);
        scene.calls.clear();
        EXPECT_FALSE(object.init(type));
        EXPECT_FALSE(object.isInitialised());
        // Exactly one call: a failed init still gives the slot's assets back, and it asks the
        // scene for nothing else.
        EXPECT_EQ(scene.names(), std::vector<std::string>{"destroyTrackObjectAssets"});
        EXPECT_EQ(scene.civCount + scene.latCivCount + scene.racerCount + scene.copCount, 0);
    }
}

TEST_F(TrackObjectFixture, PlacedCopBecomesACopThatHasCrossedTheLine) {
    TrackObject& object = slot();
    ASSERT_TRUE(object.init(T::TYPE_PLACED_COP));
    EXPECT_EQ(object.getObjectType(), T::TYPE_COP);
    EXPECT_TRUE(object.getFlags(T::FLAG_CROSSED_LINE));
    EXPECT_EQ(object.getProximityTime(), 0);
    EXPECT_EQ(object.getLungeBrakingF(), T::COP_STOPPING_EASY_F);
    EXPECT_EQ(object.getLungeBrakingIncF(), T::COP_STOP_INC_EASY_F);
}

TEST_F(TrackObjectFixture, HostilesTakeTheEventsAggressionClampedAndChaseThePlayer) {
    TrackObject& player = slot();
    ASSERT_TRUE(player.init(T::TYPE_PLAYER));
    // The player has to be in the scene before the hostiles are created, because init takes their
    // target from there.
    scene.playerCar = &player;
    // 3.0 is cut to 1.0, a negative skill is raised to 0, and 0.25 lies within the range and is
    // kept.
    for (auto [skill, expected] : {std::pair{3 * ONE, ONE}, {-5, 0}, {ONE / 4, ONE / 4}}) {
        engine().getQuickRaceEvent().m_hostileSkill = skill;
        TrackObject& hostile = slot();
        ASSERT_TRUE(hostile.init(15));
        EXPECT_EQ(hostile.getAggressionF(), expected);
        EXPECT_EQ(hostile.getTargetCar(), &player);
    }
}

TEST_F(TrackObjectFixture, PlayerCarDrivesTheHotCarAndLoadsAndFreesItsSixSounds) {
    Event& event = engine().getQuickRaceEvent();
    event.m_type = Event::TYPE_HOT_CAR;
    // In a hot car event the player drives this car, whatever car is active in the saved game.
    event.m_hotCarIndex = 2;
    TrackObject& player = slot();
    ASSERT_TRUE(player.init(T::TYPE_PLAYER));
    EXPECT_EQ(player.getAppearance(), 2);
    const std::string hi = std::to_string(engine().getCarEngineSoundHi(2));
    const std::string med = std::to_string(engine().getCarEngineSoundMed(2));
    const std::string lo = std::to_string(engine().getCarEngineSoundLo(2));
    // The three engine sounds depend on the car and are loaded before the three shared ones.
    // destroy frees the same six in the same order, so none stays loaded.
    EXPECT_EQ(sounds.calls, (std::vector<std::string>{"load 3 " + hi, "load 3 " + med, "load 3 " + lo,
                                                      "load 3 49", "load 3 47", "load 3 48"}));
    sounds.calls.clear();
    player.destroy();
    EXPECT_EQ(sounds.calls, (std::vector<std::string>{"free 3 " + hi, "free 3 " + med, "free 3 " + lo,
                                                      "free 3 49", "free 3 47", "free 3 48"}));
}

TEST_F(TrackObjectFixture, PlayerCarWithoutACarLoadsOnlyTheSharedSounds) {
    Event& event = engine().getQuickRaceEvent();
    event.m_type = Event::TYPE_HOT_CAR;
    // An index of -1 means no car, so there are no engine sounds to look up, yet init succeeds.
    event.m_hotCarIndex = -1;
    TrackObject& player = slot();
    ASSERT_TRUE(player.init(T::TYPE_PLAYER));
    EXPECT_EQ(sounds.calls, (std::vector<std::string>{"load 3 49", "load 3 47", "load 3 48"}));
}

TEST_F(TrackObjectFixture, CrossingTrafficDrawsItsLateralSpeedFromThreeUpToFour) {
    TrackObject& object = slot();
    // The bounds start at the opposite ends of the range, so the first draw already replaces both.
    int lowest = 4 * ONE, highest = 0;
    for (int i = 0; i < 10000; ++i) {
        ASSERT_TRUE(object.init(T::TYPE_LATERAL_CIVILIAN));
        lowest = std::min(lowest, object.getLateralSpeedF());
        highest = std::max(highest, object.getLateralSpeedF());
        // The slot is used again in each round; the zero counter at the end shows that 10000 pairs
        // of init and destroy balance.
        object.destroy();
    }
    EXPECT_GE(lowest, 3 * ONE);
    // The four checks together fix the range as 3.0 inclusive to 4.0 exclusive. With 10000 even
    // draws about 100 fall into each outer hundredth, so a draw that leaves out an end would be
    // noticed.
    EXPECT_LT(lowest, 3 * ONE + ONE / 100);
    EXPECT_LT(highest, 4 * ONE);
    EXPECT_GT(highest, 4 * ONE - ONE / 100);
    EXPECT_EQ(scene.latCivCount, 0);
}

TEST_F(TrackObjectFixture, AFieldOutsideTheResetKeepsItsValueFromTheSlotsLastObject) {
    // One slot has to serve both objects, since the kept value lives in the slot. Code that calls
    // init cannot count on this time being zero, whereas the health is set anew.
    TrackObject& object = slot();
    ASSERT_TRUE(object.init(T::TYPE_CIVILIAN));
    object.setTimeSinceLastCollision(1234);
    object.setHealthPercentageF(ONE);
    object.destroy();
    ASSERT_TRUE(object.init(T::TYPE_CIVILIAN));
    EXPECT_EQ(object.getTimeSinceLastCollision(), 1234);
    EXPECT_EQ(object.getHealthPercentageF(), T::FULL_HEALTH_PERCENTAGE);
}

TEST_F(TrackObjectFixture, DamageFollowsTheMultiplierAndAnIndestructibleObjectKeepsItsHealth) {
    TrackObject& object = slot();
    ASSERT_TRUE(object.init(T::TYPE_CIVILIAN));
    // The multiplier is read from the object, so the test holds for whatever value the objects
    // table gives.
    const int m = object.getHealthMultiplierF();
    object.inflictDamage(10 * ONE);
    EXPECT_EQ(object.getHealthPercentageF(), T::FULL_HEALTH_PERCENTAGE - MathExt::Fmul(10 * ONE, m));
    for (int type = 0; type < T::TYPE_COUNT; ++type) {
        // Refused types cannot be created, and types with a multiplier do take damage. What
        // remains has a multiplier of 0, so 50.0 x 0 must leave the health full.
        if (type == T::TYPE_REFUSED || engine().getObjectHealthMultiplier(type) != 0) continue;
        SCOPED_TRACE(type);
        TrackObject& solid = slot();
        ASSERT_TRUE(solid.init(type));
        solid.inflictDamage(50 * ONE);
        EXPECT_EQ(solid.getHealthPercentageF(), T::FULL_HEALTH_PERCENTAGE);
    }
}

TEST_F(TrackObjectFixture, StateTransitionsSetTheirEntryValues) {
    TrackObject& player = slot();
    ASSERT_TRUE(player.init(T::TYPE_PLAYER));
    player.setLateralPosF(-ONE);
    // Set before the cop's init, which makes this car its target; entering the tail then copies
    // the target's lane of -1.0.
    scene.playerCar = &player;
    TrackObject& cop = slot();
    ASSERT_TRUE(cop.init(T::TYPE_COP));
    cop.setSpeedF(5 * ONE);
    cop.stateTransition(T::STATE_TAIL);
    EXPECT_EQ(cop.getLateralTargetF(), -ONE);
    cop.stateTransition(T::STATE_DEAD);
    EXPECT_EQ(cop.getSpeedF(), 0);
    // A wreck stops steering: its lateral target becomes the place where it already is.
    EXPECT_EQ(cop.getLateralTargetF(), cop.getLateralPosF());
    EXPECT_TRUE(cop.isDeadOrDying());
    EXPECT_EQ(cop.getStateTime(), 0);
}

TEST_F(TrackObjectFixture, TutorialRivalDoublesCopiesOfItsGearsEachOverItsOwnLength) {
    // Three different lengths on purpose: the accelerations are 1.0, 2.0 and 3.0, the minima 0 and
    // 1.0, and the maxima 2.0 to 5.0. Only the first two gears have a value in every array.
    midp::array<int> accel(3), minimum(2), maximum(4);
    for (int i = 0; i < 4; ++i) {
        if (i < 3) accel[i] = (i + 1) * ONE;
        if (i < 2) minimum[i] = i * ONE;
        maximum[i] = (i + 2) * ONE;
    }
    TrackObject& rival = slot();
    ASSERT_TRUE(rival.init(T::TYPE_TUTORIAL_ENEMY));
    rival.setGearData(accel, minimum, maximum);
    // Asking for six gears must not raise the count above what the arrays can serve.
    rival.setNumGears(6);
    EXPECT_EQ(rival.getNumGears(), 2);  // the arrays' common length
    EXPECT_EQ(accel[0], ONE);           // the caller's arrays untouched
    EXPECT_EQ(rival.getAccelerationF(), 2 * ONE);
    // The copy of the maxima keeps all four entries although only two gears are usable, so index 3
    // holds 2 x 5.0 = 10.0.
    EXPECT_EQ(rival.getGearMaxSpeed(3), 10 * ONE);
    // The top gear is the second usable one, 2 x 3.0 = 6.0, and not the last entry of the array.
    EXPECT_EQ(rival.getTopGearMaxSpeed(), 6 * ONE);
    EXPECT_EQ(rival.getInvTopSpeedF(), MathExt::Fdiv(ONE, 6 * ONE));

    TrackObject& bare = slot();
    ASSERT_TRUE(bare.init(T::TYPE_ENEMY));
    bare.setNumGears(0);
    // Empty arrays still leave one gear, so a gear index of 0 stays valid. The top speed is then
    // 0, and its inverse is set to 0 instead of dividing by it.
    bare.setGearData(midp::array<int>(), midp::array<int>(), midp::array<int>());
    EXPECT_EQ(bare.getNumGears(), 1);
    EXPECT_EQ(bare.getTopGearMaxSpeed(), 0);
    EXPECT_EQ(bare.getInvTopSpeedF(), 0);
}

}  // namespace
