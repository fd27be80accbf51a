// Speed and gears of the player car and the AI cars, frame by frame at the fixed frame time.
#include <gtest/gtest.h>

#include <cmath>

#include "framework/MathExt.h"
#include "tests/track/TrackObjectFixture.h"

namespace {

using T = TrackObject;
constexpr int ONE = 1 << 16;
constexpr int DT = FakeRaceScene::FRAME_MS;
// A shift by 6 counts 64 units per millisecond rather than 65.536, so 1000 ms becomes 64000, about
// 2.3 % short of one second in 16.16. Expected values must use this figure to match exactly.
constexpr int DTS = DT << 6;

int fmul(int a, int b) {
    return MathExt::Fmul(a, b);
}

class TrackObjectSpeed : public TrackObjectFixture {
protected:
    // A car of the type with three gears: maxima 2, 4 and 6, minima 0, 1.5 and 3.5, each
    // accelerating by 1.0 a second; long after its last collision.
    TrackObject& car(int type) {
        TrackObject& object = slot();
        EXPECT_TRUE(object.init(type));
        midp::array<int> accel(3), minimum(3), maximum(3);
        for (int g = 0; g < 3; ++g) {
            accel[g] = ONE;
            // Neighbouring gears overlap: the second gear starts at 1.5 while the first ends at 2,
            // so a car that shifts up at a gear's maximum is already above the next gear's
            // minimum.
            minimum[g] = g == 0 ? 0 : (2 * g - 1) * ONE + ONE / 2;
            maximum[g] = (2 * g + 2) * ONE;
        }
        object.setGearData(accel, minimum, maximum);
        object.setNumGears(3);
        // Keeps the cars out of the behaviour that follows a recent collision, which clears an AI
        // car's braking.
        object.setTimeSinceLastCollision(100000);
        return object;
    }
};

TEST_F(TrackObjectSpeed, BrakingGrowsEachFrameAndEndsWithTheRawMarker) {
    TrackObject& player = car(T::TYPE_PLAYER);
    player.setCurrentGear(2);
    player.setSpeedF(6 * ONE);
    player.setBraking(true);
    int braking = T::DEFAULT_BRAKING_F, speed = 6 * ONE, lastDrop = 0;
    for (int frame = 0; frame < 5; ++frame) {
        // The braking rate grows before it is applied, so even the first frame brakes harder than
        // DEFAULT_BRAKING_F. Swapping these two steps would shift every expected speed by one
        // frame's increment.
        braking += fmul(T::DEFAULT_BRAKING_INC_F, DTS);
        speed -= fmul(braking, DTS);
        player.updateSpeed(DT);
        ASSERT_EQ(player.getCurrentBrakingF(), braking);
        ASSERT_EQ(player.getSpeedF(), speed);
        EXPECT_GT(fmul(braking, DTS), lastDrop);
        lastDrop = fmul(braking, DTS);
    }
    player.setBraking(false);
    player.updateSpeed(DT);
    // The marker is the plain integer -1, not -1.0 in 16.16, which would be -65536.
    EXPECT_EQ(player.getCurrentBrakingF(), -1);
}

TEST_F(TrackObjectSpeed, BrakingOnNitroCreepsAtTheMinimumInsteadOfStopping) {
    for (bool boosting : {true, false}) {
        TrackObject& player = car(T::TYPE_PLAYER);
        // Slow enough for one frame of braking to use up the whole speed; without nitro the result
        // must be exactly 0, not a negative remainder.
        player.setSpeedF(ONE / 5);
        player.setBraking(true);
        if (boosting) player.turnBoostOn();
        player.updateSpeed(DT);
        EXPECT_EQ(player.getSpeedF(), boosting ? T::BRAKING_BOOST_CREEP_F : 0) << boosting;
    }
}

TEST_F(TrackObjectSpeed, EachUpshiftHoldsTheGearsMaximumForAtLeastAFiftiethOfASecond) {
    for (int type : {T::TYPE_PLAYER, T::TYPE_NETWORK_ENEMY}) {
        TrackObject& object = car(type);
        object.setAccelerating(true);
        // A target above every gear's maximum keeps the AI car pushing upward, so only the shift
        // delay can hold its speed.
        object.setTargetSpeedF(20 * ONE);
        for (int gear = 0; gear < 2; ++gear) {
            SCOPED_TRACE(testing::Message() << "type " << type << " gear " << gear);
            object.setSpeedF(object.getGearMaxSpeed(gear));
            int heldFrames = 0;
            // The limit of ten frames ends the loop if the shift never comes. A car that did not
            // start in the first gear would skip the loop and fail on the held frames.
            while (object.getCurrentGear() == gear && heldFrames < 10) {
                object.updateSpeed(DT);
                // The frame that performs the shift is not counted, and its speed is not checked.
                if (object.getCurrentGear() == gear) {
                    EXPECT_EQ(object.getSpeedF(), object.getGearMaxSpeed(gear));
                    ++heldFrames;
                }
            }
            EXPECT_EQ(object.getCurrentGear(), gear + 1);
            EXPECT_GE(heldFrames * DTS, T::GEARCHANGE_DELAY_TIME_F);
            EXPECT_EQ(heldFrames, 2);
        }
    }
    // Only the player's shifts are heard.
    std::erase_if(sounds.calls, [](const std::string& call) { return call.rfind("play", 0) != 0; });
    // Four upshifts take place, two for each type, but only the player's two may leave a play
    // call.
    EXPECT_EQ(sounds.calls, (std::vector<std::string>{"play 3 47 25", "play 3 47 25"}));
}

TEST_F(TrackObjectSpeed, TopGearNeverShiftsUpAndThePlayerSlowsBackWithoutFloor) {
    TrackObject& player = car(T::TYPE_PLAYER);
    player.setCurrentGear(2);
    player.setSpeedF(8 * ONE);
    player.setAccelerating(true);
    player.updateSpeed(DT);
    EXPECT_EQ(player.getCurrentGear(), 2);
    // The speed is 2 above the top gear's maximum of 6. It falls at the post-boost rate even
    // though the car is accelerating, and is not cut to 6 at once.
    EXPECT_EQ(player.getSpeedF(), 8 * ONE - fmul(T::DEFAULT_POST_BOOST_SLOWING_F, DTS));

    TrackObject& rival = car(T::TYPE_NETWORK_ENEMY);
    rival.setCurrentGear(2);
    rival.setSpeedF(8 * ONE);
    rival.setTargetSpeedF(7 * ONE);
    rival.updateSpeed(DT);
    EXPECT_EQ(rival.getCurrentGear(), 2);
    // The AI car heads for its target of 7 at 1.0 a second instead of using the player's
    // post-boost rate.
    EXPECT_EQ(rival.getSpeedF(), 8 * ONE - fmul(ONE, DTS));
}

TEST_F(TrackObjectSpeed, ADownshiftBelowTheGearsMinimum) {
    TrackObject& rival = car(T::TYPE_NETWORK_ENEMY);
    rival.setCurrentGear(2);
    // 3.0 lies below the third gear's minimum of 3.5 but inside the second gear's 1.5 to 4, so
    // exactly one step down is due. The equal target leaves no wish to change speed.
    rival.setSpeedF(3 * ONE);
    rival.setTargetSpeedF(3 * ONE);
    rival.updateSpeed(DT);
    EXPECT_EQ(rival.getCurrentGear(), 1);
}

// One car and the speed it must have after a single frame; speed and expected are 16.16.
struct OffRoadCase {
    const char* name;
    int type;
    int flags;
    int eventType;
    int speed;
    int expected;
};

class TrackObjectOffRoad : public TrackObjectSpeed, public ::testing::WithParamInterface<OffRoadCase> {};

TEST_P(TrackObjectOffRoad, SlowsToItsFloor) {
    const OffRoadCase& c = GetParam();
    ASSERT_TRUE(engine().loadTrackData());
    // A track whose environment slows off-road driving.
    int track = 0;
    // The comma operator loads each track before its environment is read. The search stops at the
    // last index without loading it, so that track remains the fallback.
    while (track < engine().getNumTracks() - 1 &&
           (engine().loadTrack(track), engine().getTrackEnvironmentResID() == 37))
        ++track;
    // Needed when the loop ran out on its count, since the last track has not been loaded then;
    // the assertion below then checks its environment.
    engine().loadTrack(track);
    ASSERT_NE(engine().getTrackEnvironmentResID(), 37);
    scene.eventType = c.eventType;
    TrackObject& object = car(c.type);
    object.setCurrentGear(2);
    object.setSpeedF(c.speed);
    // With the target equal to the speed, an AI car has no other reason to slow, so the difference
    // measured is the off-road drag.
    object.setTargetSpeedF(c.speed);
    object.setAccelerating(false);
    object.setFlags(c.flags);
    object.updateSpeed(DT);
    EXPECT_EQ(object.getSpeedF(), c.expected);
}

// The player loses 4.0 a second down to 286720, which is 4.375, and ignores the far flag when it
// stands alone. AI cars lose 4.0 a second off the track and 5.0 far off it, where 5.125 ends at
// the floor of 5.0 instead of passing it. In a chasedown the AI car loses nothing.
const OffRoadCase OFF_ROAD_CASES[] = {
    {"player", T::TYPE_PLAYER, T::FLAG_OFF_TRACK, 0, 6 * ONE, 6 * ONE - fmul(4 * ONE, DTS)},
    {"playerFloor", T::TYPE_PLAYER, T::FLAG_OFF_TRACK, 0, 4 * ONE + ONE / 2, 286720},
    {"playerFarOnly", T::TYPE_PLAYER, T::FLAG_FAR_OFF_TRACK, 0, 6 * ONE, 6 * ONE},
    {"ai", T::TYPE_NETWORK_ENEMY, T::FLAG_OFF_TRACK, 0, 6 * ONE, 6 * ONE - fmul(4 * ONE, DTS)},
    {"aiFar", T::TYPE_NETWORK_ENEMY, T::FLAG_FAR_OFF_TRACK, 0, 6 * ONE, 6 * ONE - fmul(5 * ONE, DTS)},
    {"aiFloor", T::TYPE_NETWORK_ENEMY, T::FLAG_FAR_OFF_TRACK, 0, 5 * ONE + ONE / 8, 5 * ONE},
    {"aiChasedown", T::TYPE_NETWORK_ENEMY, T::FLAG_OFF_TRACK, Event::TYPE_CHASEDOWN, 6 * ONE, 6 * ONE},
};

INSTANTIATE_TEST_SUITE_P(Cases, TrackObjectOffRoad, ::testing::ValuesIn(OFF_ROAD_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrackObjectSpeed, NoOffRoadSlowingOnTheExemptEnvironment) {
    ASSERT_TRUE(engine().loadTrackData());
    int track = 0;
    // Unlike the search in SlowsToItsFloor, this one may run to the track count, which means
    // nothing was found. When it stops earlier, the matching track is already loaded by the
    // condition itself.
    while (track < engine().getNumTracks() &&
           (engine().loadTrack(track), engine().getTrackEnvironmentResID() != 37))
        ++track;
    // The sample folder has tracks on the exempt environment.
    ASSERT_LT(track, engine().getNumTracks()) << "the sample has no track on that environment";
    TrackObject& player = car(T::TYPE_PLAYER);
    player.setCurrentGear(2);
    player.setSpeedF(6 * ONE);
    player.setFlags(T::FLAG_OFF_TRACK);
    player.updateSpeed(DT);
    EXPECT_EQ(player.getSpeedF(), 6 * ONE);
}

TEST_F(TrackObjectSpeed, NegativeAISpeedsReturnToZeroWithoutCrossingIt) {
    TrackObject& braking = car(T::TYPE_NETWORK_ENEMY);
    braking.setSpeedF(-ONE);
    braking.setBraking(true);
    int frames = 0;
    // The loop also ends on a positive speed, so a step across zero shows up in the check for
    // exactly 0 below.
    while (braking.getSpeedF() < 0 && frames < 100) {
        braking.updateSpeed(DT);
        ++frames;
    }
    EXPECT_EQ(braking.getSpeedF(), 0);
    EXPECT_GT(frames, 1);

    TrackObject& hit = car(T::TYPE_NETWORK_ENEMY);
    hit.setSpeedF(-ONE / 10);
    hit.setFlags(T::FLAG_CANNED_COLLISION);
    // At 10 a second, any frame longer than about a hundredth of a second would carry -0.1 past
    // zero, so the result has to be clamped.
    hit.setCollisionBrakingF(10 * ONE);
    hit.setTargetSpeedF(0);
    hit.updateSpeed(DT);
    EXPECT_EQ(hit.getSpeedF(), 0);
}

TEST_F(TrackObjectSpeed, JustAfterACollisionAnAICarDrivesOnUnlessItRagdollsOrIsWrecked) {
    TrackObject& rival = car(T::TYPE_NETWORK_ENEMY);
    rival.setTimeSinceLastCollision(100);
    rival.setBraking(true);
    rival.updateSpeed(DT);
    EXPECT_FALSE(rival.isBraking());
    // The braking request is dropped within the same frame and the car gains one frame of its 1.0
    // acceleration from rest.
    EXPECT_EQ(rival.getSpeedF(), fmul(ONE, DTS));

    TrackObject& parked = car(T::TYPE_CIVILIAN_PARKED);
    parked.setTimeSinceLastCollision(100);
    parked.setBraking(true);
    parked.updateSpeed(DT);
    EXPECT_TRUE(parked.isBraking());

    TrackObject& wreck = car(T::TYPE_NETWORK_ENEMY);
    wreck.setTimeSinceLastCollision(100);
    wreck.setHealthPercentageF(0);
    wreck.setBraking(true);
    wreck.updateSpeed(DT);
    EXPECT_TRUE(wreck.isBraking());
}

// A hostile drags twice as much in a corner while its target is behind it along the lap and not
// at all while the target is ahead: the same across the lap line as anywhere else.
TEST_F(TrackObjectSpeed, AHostilesCornerDragFollowsTheLapOrderAcrossTheLine) {
    NonUniformSpline rated;  // a closed loop, every node a corner
    for (int i = 0; i < 8; ++i) {
        const double a = 6.283185307179586 * i / 8;
        rated.addNode(static_cast<int>(30 * ONE * std::cos(a)), 0, static_cast<int>(30 * ONE * std::sin(a)),
                      2, 0, 0, 0);
    }
    rated.buildSpline(true);
    // The scene is given only the address, so the spline must outlive every updateSpeed call made
    // here.
    scene.spline = &rated;
    const int end = rated.getMaxDistance();
    // The hostile's speed after one frame with its target at the distances.
    const auto speedAfter = [&](int hostileAt, int targetAt) {
        TrackObject& target = car(T::TYPE_NETWORK_ENEMY);
        target.setLocation(targetAt, 0);
        TrackObject& hostile = car(T::TYPE_NETWORK_ENEMY);
        hostile.setLocation(hostileAt, 0);
        hostile.setTargetCar(&target);
        hostile.setCurrentGear(2);
        // Gear, speed and target speed are the same in every call, which leaves the order of the
        // two cars as the only difference.
        hostile.setSpeedF(6 * ONE);
        hostile.setTargetSpeedF(6 * ONE);
        hostile.updateSpeed(DT);
        return hostile.getSpeedF();
    };
    const int ahead = speedAfter(10 * ONE, 12 * ONE), behind = speedAfter(12 * ONE, 10 * ONE);
    EXPECT_LT(behind, ahead);
    // All four calls keep the cars two units apart. Here the target's distance of 1 is numerically
    // smaller than end - 1, yet it lies ahead along the lap; comparing raw distances would swap
    // this result with the next one.
    EXPECT_EQ(speedAfter(end - ONE, ONE), ahead) << "the target just over the line";
    EXPECT_EQ(speedAfter(ONE, end - ONE), behind) << "the target just short of the line";
}

TEST_F(TrackObjectSpeed, CornerSpeedCountsRatingsBeyondTheSharpestAsTheSharpest) {
    NonUniformSpline rated;
    for (int i = 0; i < 4; ++i) rated.addNode(i * 10 * ONE, 0, 0, i < 2 ? 100 : 3, 0, 0, 0);
    rated.buildSpline(false);
    scene.spline = &rated;
    TrackObject& object = slot();
    ASSERT_TRUE(object.init(T::TYPE_NETWORK_ENEMY));
    object.setSpeedF(8 * ONE);
    object.setLocation(ONE, ONE);
    // The raw rating is still reported as 100, so the limit to 3 is applied inside getCornerSpeedF
    // and not when the spline is built.
    ASSERT_EQ(object.getSplineCurvature(), 100);
    const int outside = object.getCornerSpeedF();
    object.setLocation(25 * ONE, ONE);
    ASSERT_EQ(object.getSplineCurvature(), 3);
    EXPECT_EQ(outside, object.getCornerSpeedF());
    // The factors are about 0.15 and 0.565, so a lateral offset of 1 changes the speed by about
    // 8.5 %: 8 becomes roughly 8.68, and roughly 7.32 at offset -1. The nesting follows the order
    // of the roundings, which an exact comparison depends on.
    EXPECT_EQ(outside, 8 * ONE + fmul(8 * ONE, fmul(9830, fmul(ONE, 37026))));
    object.setLateralPosF(-ONE);
    EXPECT_EQ(object.getCornerSpeedF(), 8 * ONE - fmul(8 * ONE, fmul(9830, fmul(ONE, 37026))));
}

}  // namespace
