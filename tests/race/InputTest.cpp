// Touch driving and tilt steering: scripts of touch events to pointer modes and their actions,
// accelerometer readings to the steering target and side bits, and the worker's tilt writes
// running against the racing frame.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/accel/Accel.h"
#include "platform/accel/AccelTest.h"
#include "race/SceneGameThread.h"
#include "runtime/device/AccelerometerIPhone.h"
#include "tests/race/SceneFixture.h"

// The input's fields and the neighbouring ones it reads and writes.
struct SceneGameTestAccess::Input {
    static int& nitroGauge(SceneGame& s) { return s.m_nitroGaugeF; }
    static int& chronoslipGauge(SceneGame& s) { return s.m_chronoslipGaugeF; }
    static int& brakeTime(SceneGame& s) { return s.m_brakeTime; }
    static int& lapStyleFlags(SceneGame& s) { return s.m_lapStyleFlags; }
    static bool& driftBoosting(SceneGame& s) { return s.m_driftBoosting; }
    static int tiltTarget(SceneGame& s) { return s.m_tiltTargetF.load(); }
    static int sideBits(SceneGame& s) { return s.m_tiltSideBits.load(); }
    static std::atomic<int>& tutorialGoalBits(SceneGame& s) { return s.m_tutorialGoalBits; }
    static std::atomic<int>& tutorialStep(SceneGame& s) { return s.m_tutorialStep; }
    static midp::array<short>& pauseMenuModel(SceneGame& s) { return s.m_pauseMenuModel; }
};

namespace {

using S = SceneGame;
using Probe = SceneGameTestAccess::Input;

constexpr int kPress = AppEngine::POINTER_PRESSED;
constexpr int kDrag = AppEngine::POINTER_DRAGGED;
constexpr int kRelease = AppEngine::POINTER_RELEASED;
constexpr int kFrameMs = 10;
constexpr int kFastF = 5 << 16;  // above the Chronoslip's 4.375

struct Touch {
    int time;  // ms
    int kind;
    int x, y, id;
};

// The race around a script: what the player has when the touches begin.
struct Race {
    int state = S::STATE_MAIN;
    int nitroF = 50 << 16;
    int chronoslipGaugeF = 100 << 16;
    int speedF = kFastF;
    bool chronoslip = false;
    int carFlags = 0;
};

// What the race shows once the script has run.
struct Outcome {
    int mode;
    bool braking, boosting, chronoslip;
    int brakeTime;
    bool styleBraked;
};

struct Gesture {
    const char* name;
    Race race;
    std::vector<Touch> touches;
    int until;  // the last frame's time
    Outcome expected;
};

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
    return os << "mode " << o.mode << (o.braking ? " braking" : "") << (o.boosting ? " boosting" : "")
              << (o.chronoslip ? " chronoslip" : "") << " brake time " << o.brakeTime
              << (o.styleBraked ? " style-braked" : "");
}
bool operator==(const Outcome& a, const Outcome& b) {
    return a.mode == b.mode && a.braking == b.braking && a.boosting == b.boosting &&
           a.chronoslip == b.chronoslip && a.brakeTime == b.brakeTime && a.styleBraked == b.styleBraked;
}

class InputTest : public SceneFixture {
protected:
    // A scene of the type with the player on the road; nothing loaded, the worker never asked.
    S& sceneWithPlayer(int eventType = Event::TYPE_CIRCUIT) {
        S& scene = makeFadeScene(eventType);
        makePlayer(scene);
        return scene;
    }

    // A race loaded from the sample folder, started and in its racing state.
    S& racing() {
        S& scene = makeFadeScene(Event::TYPE_CIRCUIT);
        loadHere(scene);
        engine().seedRandom(5);
        scene.stateTransition(S::STATE_START_RACE);
        scene.stateTransition(S::STATE_MAIN);
        return scene;
    }

    void prepare(S& scene, const Race& race) {
        Access::state(scene) = race.state;
        Probe::nitroGauge(scene) = race.nitroF;
        Probe::chronoslipGauge(scene) = race.chronoslipGaugeF;
        Access::chronoslip(scene) = race.chronoslip;
        TrackObject& car = *scene.getPlayerCar();
        car.setSpeedF(race.speedF);
        car.setFlags(race.carFlags);
    }

    // Frames of kFrameMs from time 0 to `until`: each frame hands the touches due by then to the
    // scene, then runs the gesture step.
    static void play(S& scene, const std::vector<Touch>& touches, int until) {
        size_t next = 0;
        for (int now = 0; now <= until; now += kFrameMs) {
            for (; next < touches.size() && touches[next].time <= now; ++next) {
                const Touch& t = touches[next];
                scene.processPointerDriving(t.kind, t.x, t.y, t.id);
            }
            scene.updatePointerDriving(kFrameMs);
        }
    }

    static Outcome outcome(S& scene) {
        TrackObject& car = *scene.getPlayerCar();
        return {scene.getPointerMode(),    car.isBraking(),         car.isBoosting(),
                Access::chronoslip(scene), Probe::brakeTime(scene), (Probe::lapStyleFlags(scene) & 4) != 0};
    }
};

// One finger at (100, 300), id 0; a second at (400, 300), id 1.
std::vector<Touch> pressAndDrag(int dragTime, int dx, int dy) {
    return {{0, kPress, 100, 300, 0}, {dragTime, kDrag, 100 + dx, 300 + dy, 0}};
}

TEST_F(InputTest, TouchScriptsGiveTheirModesAndActions) {
    const Race race;
    Race atMinimumNitro = race;
    atMinimumNitro.nitroF = S::BOOST_MIN_USABLE_AMOUNT_F;
    Race aboveMinimumNitro = race;
    aboveMinimumNitro.nitroF = S::BOOST_MIN_USABLE_AMOUNT_F + 1;
    Race inChronoslip = race;
    inChronoslip.chronoslip = true;
    Race inCountdown = race;
    inCountdown.state = S::STATE_COUNTDOWN;
    Race inCannedCollision = race;
    inCannedCollision.carFlags = TrackObject::FLAG_CANNED_COLLISION;
    Race atChronoslipSpeed = race;
    atChronoslipSpeed.speedF = S::CHRONOSLIP_MIN_SPEED_F;
    Race atChronoslipMinimum = race;
    atChronoslipMinimum.chronoslipGaugeF = S::CHRONOSLIP_MIN_USABLE_AMOUNT_F;

    const int idle = S::POINTER_IDLE, undecided = S::POINTER_UNDECIDED, braking = S::POINTER_BRAKING,
              moving = S::POINTER_MOVING, two = S::POINTER_TWO_FINGERS;
    const std::vector<Touch> press{{0, kPress, 100, 300, 0}};
    const std::vector<Gesture> gestures = {
        // Holding still: undecided up to 150 ms, braking after it, the brake time counting.
        {"held 150 ms", race, press, 150, {undecided, false, false, false, 0, false}},
        {"held 160 ms", race, press, 160, {braking, true, false, false, 0, false}},
        {"held 300 ms", race, press, 300, {braking, true, false, false, 140, true}},
        {"held, then lifted",
         race,
         {{0, kPress, 100, 300, 0}, {300, kRelease, 100, 300, 0}},
         300,
         {idle, false, false, false, 130, true}},
        // Moving: 10 px in all stays a press, 11 px is a swipe that can no longer brake.
        {"moved 10 px", race, pressAndDrag(50, 6, -4), 300, {braking, true, false, false, 140, true}},
        {"moved 11 px", race, pressAndDrag(50, 6, -5), 300, {moving, false, false, false, 0, false}},
        {"horizontal swipe", race, pressAndDrag(50, 60, -30), 300, {moving, false, false, false, 0, false}},
        {"diagonal swipe", race, pressAndDrag(50, -30, -30), 300, {moving, false, false, false, 0, false}},
        // Upward: the nitro, under its conditions.
        {"up 20 px", race, pressAndDrag(50, 0, -20), 300, {moving, false, false, false, 0, false}},
        {"up 21 px", race, pressAndDrag(50, 0, -21), 300, {idle, false, true, false, 0, false}},
        {"up, gauge at 20.0",
         atMinimumNitro,
         pressAndDrag(50, 0, -60),
         300,
         {idle, false, false, false, 0, false}},
        {"up, gauge above 20.0",
         aboveMinimumNitro,
         pressAndDrag(50, 0, -60),
         300,
         {idle, false, true, false, 0, false}},
        {"up in the Chronoslip",
         inChronoslip,
         pressAndDrag(50, 0, -60),
         300,
         {idle, false, false, true, 0, false}},
        {"up in the countdown",
         inCountdown,
         pressAndDrag(50, 0, -60),
         300,
         {idle, false, false, false, 0, false}},
        {"up in a canned collision",
         inCannedCollision,
         pressAndDrag(50, 0, -60),
         300,
         {idle, false, false, false, 0, false}},
        {"braking, then up", race, pressAndDrag(250, 5, -40), 300, {idle, false, true, false, 90, true}},
        {"far off the screen",
         race,
         {{0, kPress, 0, INT_MAX, 0}, {50, kDrag, 0, INT_MIN, 0}},
         300,
         {idle, false, true, false, 0, false}},
        // Downward: the Chronoslip, above its speed and gauge; lifting that finger keeps it.
        {"down 21 px", race, pressAndDrag(50, 0, 21), 300, {idle, false, false, true, 0, false}},
        {"down at 4.375",
         atChronoslipSpeed,
         pressAndDrag(50, 0, 60),
         300,
         {idle, false, false, false, 0, false}},
        {"down, gauge at 25.0",
         atChronoslipMinimum,
         pressAndDrag(50, 0, 60),
         300,
         {idle, false, false, false, 0, false}},
        {"down, then lifted",
         race,
         {{0, kPress, 100, 300, 0}, {50, kDrag, 100, 360, 0}, {100, kRelease, 100, 360, 0}},
         300,
         {idle, false, false, true, 0, false}},
        // A tap ends the Chronoslip; lifting one of two fingers does not.
        {"tap in the Chronoslip",
         inChronoslip,
         {{0, kPress, 100, 300, 0}, {50, kRelease, 100, 300, 0}},
         300,
         {idle, false, false, false, 0, false}},
        {"one of two lifted",
         inChronoslip,
         {{0, kPress, 100, 300, 0}, {20, kPress, 400, 300, 1}, {50, kRelease, 100, 300, 0}},
         100,
         {undecided, false, false, true, 0, false}},
        // Two fingers: the second alone does nothing, a third is ignored, its lift too.
        {"second finger swipes",
         race,
         {{0, kPress, 100, 300, 0}, {20, kPress, 400, 300, 1}, {50, kDrag, 400, 360, 1}},
         300,
         {two, false, false, false, 0, false}},
        {"third finger",
         race,
         {{0, kPress, 100, 300, 0},
          {20, kPress, 400, 300, 1},
          {30, kPress, 700, 300, 2},
          {40, kRelease, 700, 300, 2}},
         300,
         {two, false, false, false, 0, false}},
        {"the second lifted while braking",
         race,
         {{0, kPress, 100, 300, 0}, {200, kPress, 400, 300, 1}, {250, kRelease, 400, 300, 1}},
         300,
         {braking, true, false, false, 80, true}},
    };
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.name);
        S& scene = sceneWithPlayer();
        prepare(scene, g.race);
        play(scene, g.touches, g.until);
        EXPECT_EQ(outcome(scene), g.expected);
    }
}

// Both fingers swiping down open the pause menu at its item 6; one of them swiping 20 px does not.
TEST_F(InputTest, TwoFingersSwipingDownPause) {
    struct Case {
        int secondDy;
        bool pauses;
    };
    for (const Case c : {Case{21, true}, Case{20, false}, Case{-40, false}}) {
        SCOPED_TRACE(c.secondDy);
        S& scene = sceneWithPlayer();
        prepare(scene, Race{});
        midp::array<short>& menu = Probe::pauseMenuModel(scene);
        menu = AppEngine::menuMake(4);
        for (int item : {3, 6, 9, 12}) AppEngine::menuAppendItem(menu, item);
        play(scene,
             {{0, kPress, 100, 300, 0},
              {20, kPress, 400, 300, 1},
              {50, kDrag, 100, 340, 0},
              {60, kDrag, 402, 300 + c.secondDy, 1}},
             200);
        EXPECT_EQ(scene.getPointerMode(), c.pauses ? S::POINTER_IDLE : S::POINTER_TWO_FINGERS);
        EXPECT_EQ(AppEngine::menuGetSelection(menu), c.pauses ? 1 : 0);
    }
}

// Idle drops the engine's queued touches, unless an overlay menu is open (the menu reads them);
// the brake goes with it.
TEST_F(InputTest, IdleDropsTheQueuedTouchesOnlyWithoutAMenu) {
    for (int menu : {S::MENU_NONE, S::MENU_PAUSE}) {
        SCOPED_TRACE(menu);
        S& scene = sceneWithPlayer();
        prepare(scene, Race{});
        play(scene, {{0, kPress, 100, 300, 0}}, 200);
        ASSERT_TRUE(scene.getPlayerCar()->isBraking());
        engine().clearPointerEvents();
        engine().addPointerEvent(kDrag, 100, 310, 0, 0);
        Access::menuState(scene) = menu;
        scene.pointerStateTransition(S::POINTER_IDLE);
        EXPECT_EQ(engine().getQueuedPointerEventCount(), menu == S::MENU_NONE ? 0 : 1);
        EXPECT_FALSE(scene.getPlayerCar()->isBraking());
        // Both touches are free: the same finger's drag and release change nothing.
        scene.processPointerDriving(kDrag, 100, 200, 0);
        scene.processPointerDriving(kRelease, 100, 200, 0);
        scene.updatePointerDriving(kFrameMs);
        EXPECT_EQ(scene.getPointerMode(), S::POINTER_IDLE);
        engine().clearPointerEvents();
    }
}

// The racing frame runs the gestures once: a finger held still brakes once it has been held
// more than 150 ms of frames, in the countdown as in the race, and the brake time counts frames.
TEST_F(InputTest, AFingerHeldThroughRacingFramesBrakesAfter150Ms) {
    S& scene = racing();
    ASSERT_NE(scene.getPlayerCar(), nullptr);
    for (int state : {S::STATE_MAIN, S::STATE_COUNTDOWN}) {
        SCOPED_TRACE(state);
        scene.stateTransition(state);
        scene.processPointerDriving(kPress, 100, 300, 0);
        for (int frame = 0; frame < 16; ++frame) scene.update(kFrameMs);
        EXPECT_FALSE(scene.getPlayerCar()->isBraking());
        scene.update(kFrameMs);
        EXPECT_TRUE(scene.getPlayerCar()->isBraking());
        scene.update(kFrameMs);  // one frame's braking
        scene.processPointerDriving(kRelease, 100, 300, 0);
        EXPECT_FALSE(scene.getPlayerCar()->isBraking());
    }
    // The brake time counts for the lap; a new start clears it.
    EXPECT_EQ(Probe::brakeTime(scene), 2 * kFrameMs);
    scene.stateTransition(S::STATE_START_RACE);
    EXPECT_EQ(Probe::brakeTime(scene), 0);
}

// The nitro swipe ends a running drift mini-game's boost flag with it.
TEST_F(InputTest, TheNitroSwipeClearsTheDriftBoost) {
    S& scene = sceneWithPlayer();
    prepare(scene, Race{});
    Probe::driftBoosting(scene) = true;
    play(scene, pressAndDrag(50, 0, -40), 100);
    EXPECT_TRUE(scene.getPlayerCar()->isBoosting());
    EXPECT_FALSE(Probe::driftBoosting(scene));
}

// The tutorial's input goals: a braking finger held past 500 ms in step 3, the tilt beyond 10 degrees
// each way above 1.875 units/s in step 4.
TEST_F(InputTest, TutorialGoalsOfTheBrakeAndTheTilt) {
    struct Case {
        const char* name;
        int step;
        int holdUntil;  // the finger on the brake; -1 none
        float roll;
        int speedF;
        int goals;
    };
    const Case cases[] = {
        {"finger on the brake 500 ms", 3, 500, 0, 0, 0},
        {"finger on the brake 510 ms", 3, 510, 0, 0, S::TUTORIAL_GOAL_BRAKE_HELD},
        {"brake held in another step", 4, 1000, 0, 0, 0},
        {"tilt +10", 4, -1, 10.0f, kFastF, 0},
        {"tilt +11", 4, -1, 11.0f, kFastF, S::TUTORIAL_GOAL_TILT_POSITIVE},
        {"tilt -11", 4, -1, -11.0f, kFastF, S::TUTORIAL_GOAL_TILT_NEGATIVE},
        {"tilt at 1.875", 4, -1, 30.0f, S::TUTORIAL_TILT_MIN_SPEED_F, 0},
        {"tilt in another step", 3, -1, 30.0f, kFastF, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        S& scene = sceneWithPlayer(Event::TYPE_TUTORIAL);
        Race race;
        race.speedF = c.speedF;
        prepare(scene, race);
        Probe::tutorialStep(scene) = c.step;
        Probe::tutorialGoalBits(scene) = 0x100;  // a goal of another step stays
        if (c.holdUntil >= 0) {
            play(scene, {{0, kPress, 100, 300, 0}}, c.holdUntil);
        } else {
            scene.updatePointerDriving(kFrameMs);  // the speed the worker sees
            // Settled readings of the roll (the low-pass moves a tenth of the way each time).
            for (int i = 0; i < 300; ++i) scene.updateAccelerometerValues(true, c.roll, 0.0f);
        }
        EXPECT_EQ(Probe::tutorialGoalBits(scene).load(), 0x100 | c.goals);
    }
}

// ---- the tilt

TEST(TiltFoldingTest, ReadingsBeyondAQuarterTurnAreHeldAtIt) {
    struct Case {
        float roll, filtered, folded;
    };
    const Case cases[] = {
        {0, 0, 0},
        {10, 0, 10},
        {-10, 0, -10},
        {45, 0, 45},
        {-45, 0, -45},
        {90, 0, 90},
        {-90, 0, -90},
        {100, 0, 90},
        {-100, 0, -90},
        {179, 0, 90},
        {180, 0, 90},
        {-180, 0, -90},
        {-181, 0, 90},
        {-179, 0, -90},
        {90.5f, -89, 90},
        // Beyond half a turn from the filtered roll the reading moves by a full turn.
        {-80, 120, 280},
        {80, -120, -280},
        {-60, 120, -60},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(SceneGameThread::foldRoll(c.roll, c.filtered), c.folded)
            << c.roll << " " << c.filtered;
    }
}

// Reads the accelerometer as the worker does, on the test's thread.
class TiltReader : public SceneGameThread {
public:
    using SceneGameThread::SceneGameThread;
    void read() { updateAccelerometer(); }
};

class TiltTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        m_factor = midp::AccelerometerIPhone::getStaticAccelerometer()->getFilterFactor();
    }
    void TearDown() override {
        m_fadeScene.reset();  // its worker has ended before the device is touched
        platform::accel::setTilt(0.0f);
        midp::AccelerometerIPhone::getStaticAccelerometer()->setFilterFactor(m_factor);
        InputTest::TearDown();
    }
    float m_factor = 1.0f;
};

// The device held at a roll, read until the filter settles: the steering target (full at 30
// degrees, none level or from 90 on) and the side bits, with no dead band.
TEST_F(TiltTest, TheDevicesRollGivesTheTargetAndSideBits) {
    struct Case {
        float tilt;
        int target, bits;
    };
    const int L = S::TILT_LEFT_BITS, R = S::TILT_RIGHT_BITS;
    const Case cases[] = {
        {0, 0, 0},       {1, -2184, L},   {-1, 2184, R},   {10, -21845, L}, {-10, 21845, R},
        {30, -65536, L}, {-30, 65536, R}, {45, -65536, L}, {-45, 65536, R}, {89, -65536, L},
        {-89, 65536, R}, {100, 0, 0},     {-100, 0, 0},    {179, 0, 0},     {-179, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tilt);
        S& scene = sceneWithPlayer();
        auto* reader = new TiltReader(&scene, &engine());
        reader->_incRef();
        platform::accel::setTilt(c.tilt);
        for (int i = 0; i < 300; ++i) reader->read();
        EXPECT_NEAR(Probe::tiltTarget(scene), c.target, 2);
        EXPECT_EQ(Probe::sideBits(scene), c.bits);
        EXPECT_EQ(scene.isSteering(S::TILT_LEFT_BITS), c.bits == L);
        EXPECT_EQ(scene.isSteering(S::TILT_RIGHT_BITS), c.bits == R);
        if (reader->_decRef()) delete reader;
    }
}

// One reading moves the filtered roll a tenth of the way; an invalid one keeps it; the instant
// roll comes from the reading. Steady readings are reached, not only neared.
TEST_F(TiltTest, EachReadingMovesTheFilteredRollATenth) {
    S& scene = sceneWithPlayer();
    scene.updateAccelerometerValues(true, 30.0f, 4.0f);
    EXPECT_FLOAT_EQ(scene.getFilteredRoll(), 3.0f);
    EXPECT_FLOAT_EQ(scene.getInstantRoll(), 4.0f);
    EXPECT_EQ(Probe::tiltTarget(scene), -6553);
    EXPECT_EQ(Probe::sideBits(scene), S::TILT_LEFT_BITS);
    scene.updateAccelerometerValues(false, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(scene.getFilteredRoll(), 3.0f);
    EXPECT_FLOAT_EQ(scene.getInstantRoll(), 4.0f);
    EXPECT_EQ(Probe::tiltTarget(scene), -6553);

    for (int i = 0; i < 300; ++i) scene.updateAccelerometerValues(true, 30.0f, 0.0f);
    EXPECT_EQ(Probe::tiltTarget(scene), -65536);
    for (int i = 0; i < 300; ++i) scene.updateAccelerometerValues(true, -90.0f, 0.0f);
    EXPECT_EQ(Probe::tiltTarget(scene), 0);
    EXPECT_EQ(Probe::sideBits(scene), 0);
}

// A device that gives no roll (a zero vector) makes an invalid reading: the filtered roll stays.
TEST_F(TiltTest, ADeviceWithoutARollLeavesTheFilteredRoll) {
    S& scene = sceneWithPlayer();
    midp::AccelerometerIPhone::getStaticAccelerometer()->setFilterFactor(1.0f);
    auto* reader = new TiltReader(&scene, &engine());
    reader->_incRef();
    platform::accel::setTilt(-60.0f);
    reader->read();
    EXPECT_NEAR(scene.getFilteredRoll(), -6.0f, 1e-3f);
    platform::accel::test::pushSample(0.0, 0.0, 0.0);
    reader->read();
    EXPECT_NEAR(scene.getFilteredRoll(), -6.0f, 1e-3f);
    EXPECT_EQ(Probe::sideBits(scene), S::TILT_RIGHT_BITS);
    if (reader->_decRef()) delete reader;
}

// The racing frame asks the worker for a reading each frame; the worker reads the device held by
// the platform and writes the tilt while the frame reads it and takes touches (run under
// ThreadSanitizer). Held to one side and then the other, the steering follows within frames.
TEST_F(TiltTest, TheWorkersTiltReachesTheRacingFrame) {
    S& scene = racing();
    ASSERT_NE(scene.getPlayerCar(), nullptr);
    scene.setWorkerIdle(false);
    int frame = 0;
    for (float tilt : {-40.0f, 40.0f, -40.0f}) {
        SCOPED_TRACE(tilt);
        platform::accel::setTilt(tilt);
        const int side = tilt < 0 ? S::TILT_RIGHT_BITS : S::TILT_LEFT_BITS;
        bool followed = false;
        // Nothing here waits on the worker: its writes stay unordered with the frame's reads.
        for (int n = 0; n < 3000 && !followed; ++n, ++frame) {
            if (frame % 30 == 0) scene.processPointerDriving(kPress, 100, 300, 0);
            if (frame % 30 == 15) scene.processPointerDriving(kRelease, 100, 300, 0);
            scene.update(16);
            // What the driving step reads of the tilt, while the worker may be writing it.
            const int target = Probe::tiltTarget(scene);
            const int bits = Probe::sideBits(scene);
            ASSERT_TRUE(target >= -65536 && target <= 65536) << target;
            ASSERT_TRUE(bits == 0 || bits == S::TILT_LEFT_BITS || bits == S::TILT_RIGHT_BITS) << bits;
            followed = std::abs(target) >= 65530 && scene.isSteering(side);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(followed);
    }
}

}  // namespace
