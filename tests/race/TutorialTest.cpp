// The tutorial race: a scripted run of the sample tutorial through its eleven steps to a win and
// the front end (tilt through the worker's accelerometer reading, touches through the scene's pointer
// operations), the message strip's waiting and speeds, the traffic step's wait, and the
// slipstream step without a rival.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "framework/AnimPlayerQuad.h"
#include "framework/QuadEffectManager.h"
#include "platform/accel/Accel.h"
#include "race/SceneGameThread.h"
#include "runtime/device/AccelerometerIPhone.h"
#include "tests/engine/SavedCareer.h"
#include "tests/race/SceneFixture.h"
#include "tests/race/TutorialProbe.h"
#include "track/NonUniformSpline.h"

namespace {

using S = SceneGame;
using P = SceneGameTestAccess::Tutorial;
constexpr int ONE = 1 << 16;
constexpr int DT = 16;
constexpr int TUTORIAL_SECTOR = 4, TUTORIAL_EVENT = 0;
// The accept soft key the story page is left by: its backing mesh, its slide and flash.
constexpr int ACCEPT_KEY_MESH = 387, ACCEPT_KEY_SLIDE = 104, ACCEPT_KEY_FLASH = 105;
// The sample language's instructions of the welcome and brake steps.
constexpr int WELCOME_TEXT = 409, BRAKE_TEXT = 410;

class TutorialTest : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        if (HasFatalFailure()) return;
        loadStores();  // the career is saved
        loadTexts();
        newCareerInFirstCar();
        engine().sizeChanged(1024, 600);
        // The device as the program has it: opened afresh (a program run earlier in this process
        // leaves it closed) and filtered as the runtime sets it.
        midp::AccelerometerIPhone* accelerometer = midp::AccelerometerIPhone::getStaticAccelerometer();
        m_filterFactor = accelerometer->getFilterFactor();
        accelerometer->initialize();
        accelerometer->setFilterFactor(PROGRAM_FILTER_FACTOR);
        platform::accel::setTilt(0.0f);
    }
    void TearDown() override {
        m_fadeScene.reset();  // its worker has ended before the device is touched
        platform::accel::setTilt(0.0f);
        midp::AccelerometerIPhone::getStaticAccelerometer()->setFilterFactor(m_filterFactor);
        SceneFixture::TearDown();
    }

    // The sample tutorial as the career's tutorial race, loaded, started and racing at step 1.
    FadeScene& tutorial() {
        AppEngine& e = engine();
        e.setCurrentRaceSectorIndex(TUTORIAL_SECTOR);
        e.setCurrentRaceEventIndex(TUTORIAL_EVENT);
        const Event& event = e.getEvent(TUTORIAL_SECTOR, TUTORIAL_EVENT);
        e.loadTrack(event.m_track);
        e.setNextRaceNumLaps(event.m_laps);
        FadeScene& scene = makeFadeScene(event.m_type, AppEngine::RACE_MODE_TUTORIAL);
        loadHere(scene);
        e.seedRandom(3);
        scene.stateTransition(S::STATE_START_RACE);
        scene.stateTransition(S::STATE_MAIN);
        return scene;
    }
    static constexpr float PROGRAM_FILTER_FACTOR = 0.95f;
    float m_filterFactor = 1.0f;

    // A tutorial scene with its player and nothing loaded, racing, in the step.
    S& bareTutorial(int step) {
        S& scene = makeFadeScene(Event::TYPE_TUTORIAL);
        makePlayer(scene);
        Access::state(scene) = S::STATE_MAIN;
        P::topF(scene) = engine().getHeight() * ONE;  // as the race's start leaves it
        scene.tutorialStateTransition(step);
        return scene;
    }
};

// ---- the scripted run

// Plays the tutorial frame by frame as a player would: the device is tilted as `tilt` says (by
// default it keeps the car in the lane it started in), touches come through the scene's pointer
// operations, and each step entered is noted.
class Player {
public:
    explicit Player(S& scene) : m_scene(scene), m_car(*scene.getPlayerCar()) {}

    // Frames until done() or `most` frames; `each` acts before every frame. After each frame the
    // worker is woken and the frame waits until it has taken the reading the frame asked for, so
    // the tilt is read once a frame however busy the machine is (the bound only guards against a
    // worker that hangs, and fails the test).
    bool until(const std::function<bool()>& done, int most, const std::function<void(int)>& each = {}) {
        SceneGameThread& worker = *m_scene.getWorker();
        for (int frame = 0; frame < most; ++frame) {
            if (done() || m_scene.getState() != S::STATE_MAIN) break;
            if (each) each(frame);
            const float wanted = tilt ? tilt() : keepLane();
            if (wanted != m_tilt) platform::accel::setTilt(m_tilt = wanted);
            m_scene.update(DT);
            note();
            worker.wake();
            const auto hung = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (worker.m_readAccelerometer.load() && std::chrono::steady_clock::now() < hung)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            if (worker.m_readAccelerometer.load()) {
                ADD_FAILURE() << "the worker took no reading in 60 s";
                return false;
            }
        }
        return done();
    }
    bool untilStep(int step, int most, const std::function<void(int)>& each = {}) {
        return until([&] { return P::step(m_scene).load() >= step; }, most, each);
    }
    bool untilGoal(int bit, int most, const std::function<void(int)>& each = {}) {
        return until([&] { return (P::goalBits(m_scene).load() & bit) != 0; }, most, each);
    }
    // A one-finger swipe by dy every 30 frames: pressed, moved two frames later, lifted after
    // four more.
    void swipe(int frame, int dy) {
        if (frame % 30 == 0) m_scene.pointerPressed(300, 300, 0, 0);
        if (frame % 30 == 2) m_scene.pointerDragged(300, 300 + dy, 0);
        if (frame % 30 == 6) m_scene.pointerReleased(300, 300 + dy, 0);
    }
    // The tilt that steers the car towards the lateral position, in 5-degree notches (the
    // device tipped to a negative roll moves the car to a larger lateral position).
    float steerTo(int lateralF) const {
        const int notches = std::clamp((m_car.getLateralPosF() - lateralF) / (ONE / 20), -6, 6);
        return static_cast<float>(notches * 5);
    }
    float keepLane() const { return steerTo(lane); }
    const std::vector<int>& steps() const { return m_steps; }

    std::function<float()> tilt;  // none: keep the lane
    int lane = S::GRID_PLAYER_LATERAL_F;

private:
    void note() {
        const int step = P::step(m_scene).load();
        if (m_steps.back() != step) m_steps.push_back(step);
    }
    S& m_scene;
    TrackObject& m_car;
    float m_tilt = 0.0f;
    std::vector<int> m_steps{1};
};

// The whole tutorial played through the input layer with the worker reading the tilted device
// (also the threads' run under ThreadSanitizer): every step in order, the race won, its story
// page left for the front end, its lap record kept and its event cleared.
TEST_F(TutorialTest, AScriptedRunPassesEveryStepAndEndsWon) {
    for (int group : {17, 18, 71, 72, 73, 74}) engine().m_quads.loadQuads(group);  // keys, window
    FadeScene& scene = tutorial();
    ASSERT_NE(scene.getPlayerCar(), nullptr);
    ASSERT_EQ(P::step(scene).load(), 1);
    scene.setWorkerIdle(false);
    TrackObject& car = *scene.getPlayerCar();
    Player player(scene);
    constexpr int SECOND = 1000 / DT + 1;

    ASSERT_TRUE(player.untilStep(S::TUTORIAL_STEP_BRAKE, 7 * SECOND));
    // A finger held on the screen brakes; past 500 ms with the instruction up, the tilt lesson.
    scene.pointerPressed(300, 300, 0, 0);
    ASSERT_TRUE(player.untilStep(S::TUTORIAL_STEP_TILT, 3 * SECOND));
    scene.pointerReleased(300, 300, 0);
    // The device tipped one way, then the other.
    for (float tilt : {-30.0f, 30.0f}) {
        player.tilt = [tilt] { return tilt; };
        const int bit = tilt < 0 ? S::TUTORIAL_GOAL_TILT_NEGATIVE : S::TUTORIAL_GOAL_TILT_POSITIVE;
        ASSERT_TRUE(player.untilGoal(bit, 5 * SECOND)) << tilt;
    }
    player.tilt = nullptr;
    ASSERT_TRUE(player.untilStep(S::TUTORIAL_STEP_TRAFFIC, 3 * SECOND));
    // The traffic lesson's 10 s, then until its last civilian has gone.
    ASSERT_TRUE(player.untilStep(S::TUTORIAL_STEP_CHRONOSLIP, 30 * SECOND));
    // A swipe down starts the Chronoslip; a tap ends it.
    ASSERT_TRUE(
        player.untilGoal(S::TUTORIAL_GOAL_CHRONOSLIP, 10 * SECOND, [&](int f) { player.swipe(f, 60); }));
    scene.pointerPressed(300, 300, 0, 0);
    scene.update(DT);
    scene.pointerReleased(300, 300, 0);
    ASSERT_TRUE(player.untilStep(S::TUTORIAL_STEP_DRIFT, 7 * SECOND));
    // Tipped hard into the bends (a second each way, back to the lane between) until a drift
    // has run and ended.
    int frame = 0;
    player.tilt = [&] {
        const int phase = frame++ % (3 * SECOND);
        return phase < SECOND ? 40.0f : phase < 2 * SECOND ? -40.0f : player.keepLane();
    };
    ASSERT_TRUE(player.untilGoal(S::TUTORIAL_GOAL_DRIFT, 60 * SECOND));
    player.tilt = nullptr;
    ASSERT_TRUE(player.untilStep(S::TUTORIAL_STEP_SLIPSTREAM, 3 * SECOND));
    TrackObject* rival = P::rival(scene);
    ASSERT_NE(rival, nullptr);
    // Out of the rival's way while it comes past, then into its line until its slipstream
    // carries the player.
    player.tilt = [&] {
        const bool ahead = car.getSplineDistanceTo(rival) > ONE / 2;
        return player.steerTo(ahead ? rival->getLateralPosF() : -S::GRID_PLAYER_LATERAL_F);
    };
    ASSERT_TRUE(player.untilStep(S::TUTORIAL_STEP_NITRO, 60 * SECOND));
    EXPECT_TRUE(rival->isDeadOrDying());
    // Past the rival as it drops back, in the other lane.
    player.tilt = nullptr;
    player.lane = -S::GRID_PLAYER_LATERAL_F;
    // A lap driven to the line first, for the lap record; then a swipe up fires the nitro, and
    // its end is the goal.
    ASSERT_TRUE(player.until([&] { return car.getNumLapsCompleted() >= 1; }, 90 * SECOND));
    EXPECT_EQ(P::step(scene).load(), S::TUTORIAL_STEP_NITRO) << "the step waits for its goal";
    ASSERT_TRUE(player.untilStep(S::TUTORIAL_STEP_DONE, 60 * SECOND, [&](int f) {
        if (!car.isBoosting() && (P::goalBits(scene).load() & S::TUTORIAL_GOAL_NITRO) == 0)
            player.swipe(f, -60);
    }));
    ASSERT_TRUE(player.until([&] { return scene.getState() != S::STATE_MAIN; }, 10 * SECOND));

    EXPECT_EQ(player.steps(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(scene.getState(), S::STATE_WON);
    EXPECT_EQ(Access::raceResult(scene), S::RESULT_WON);
    EXPECT_GE(P::topF(scene), engine().getHeight() * ONE) << "the strip has left";
    // After the won shot only the story page follows; its accept key, tapped as each message
    // has shown, leads to the front end.
    for (int i = 0; i < 20 * SECOND && scene.getState() == S::STATE_WON; ++i) scene.update(DT);
    ASSERT_EQ(scene.getState(), S::STATE_POST_RACE);
    EXPECT_EQ(Access::pagesToShow(scene), 0x8) << "the story page alone";
    const QuadEffectManager& q = engine().m_quads;
    for (int i = 0; i < 60 * SECOND && scene.getState() != S::STATE_EXIT; ++i) {
        engine().updateSoftKeys(DT);
        scene.update(DT);
        for (int anim : {ACCEPT_KEY_SLIDE, ACCEPT_KEY_FLASH}) engine().m_quads.updateAnim(anim, DT);
        if (i % SECOND == SECOND - 1)
            scene.pointerReleased((q.getMeshLeft(ACCEPT_KEY_MESH) + q.getMeshRight(ACCEPT_KEY_MESH)) / 2,
                                  (q.getMeshTop(ACCEPT_KEY_MESH) + q.getMeshBottom(ACCEPT_KEY_MESH)) / 2, 0);
    }
    ASSERT_EQ(scene.getState(), S::STATE_EXIT);
    for (int i = 0; i < 3 && EngineTestAccess::requestedScene(engine()) == -1; ++i) scene.update(DT);
    EXPECT_EQ(EngineTestAccess::requestedScene(engine()), AppEngine::SCENE_MENU);

    // The career as the front end writes it once the race is gone.
    const int track = engine().getEvent(TUTORIAL_SECTOR, TUTORIAL_EVENT).m_track;
    const int bestLap = scene.getBestLapTime();
    m_fadeScene.reset();
    ASSERT_TRUE(engine().saveRMSGameData());
    const CareerRecord saved = savedcareer::storedRecord(engine());
    EXPECT_TRUE(saved.sectors[TUTORIAL_SECTOR][TUTORIAL_EVENT].cleared);
    ASSERT_GT(bestLap, 0);
    EXPECT_EQ(saved.tracks[track].bestLap, bestLap) << "the lap record kept";
    EXPECT_FALSE(saved.raceInProgress);
}

// ---- the message strip

// A message set while another shows waits until that one has slid out completely, then slides
// in; set outside the racing state it waits for racing to resume.
TEST_F(TutorialTest, ANextMessageWaitsForTheStripToLeaveAndForRacing) {
    for (bool racing : {true, false}) {
        SCOPED_TRACE(racing ? "racing" : "counting down");
        S& scene = bareTutorial(S::TUTORIAL_STEP_WELCOME);
        const int screenF = engine().getHeight() * ONE;
        ASSERT_EQ(P::shownMessage(scene), WELCOME_TEXT) << "an empty strip takes a message at once";
        for (int i = 0; i < 200 && P::messageState(scene) != S::TUTORIAL_MESSAGE_SHOWN; ++i)
            P::updateMessage(scene, DT);
        ASSERT_EQ(P::topF(scene), screenF - P::height(scene) * ONE);

        P::setMessage(scene, BRAKE_TEXT);
        if (!racing) Access::state(scene) = S::STATE_COUNTDOWN;
        int frames = 0;
        for (; frames < 200 && P::topF(scene) < screenF; ++frames) {
            EXPECT_EQ(P::shownMessage(scene), WELCOME_TEXT);
            P::updateMessage(scene, DT);
        }
        ASSERT_EQ(P::topF(scene), screenF);
        if (!racing) {
            for (int i = 0; i < 10; ++i) P::updateMessage(scene, DT);
            EXPECT_EQ(P::shownMessage(scene), WELCOME_TEXT);
            EXPECT_EQ(P::nextMessage(scene), BRAKE_TEXT);
            EXPECT_EQ(P::topF(scene), screenF) << "out of sight, not drawn over the countdown";
            Access::state(scene) = S::STATE_MAIN;
            P::updateMessage(scene, DT);
        }
        EXPECT_EQ(P::shownMessage(scene), BRAKE_TEXT);
        EXPECT_EQ(P::nextMessage(scene), -1);
        EXPECT_EQ(P::messageState(scene), S::TUTORIAL_MESSAGE_SLIDING_IN);
        P::updateMessage(scene, DT);
        EXPECT_LT(P::topF(scene), screenF);
    }
}

// The strip moves 70 px a second (of the race's 1024 ms seconds), 140 sliding in during step 7
// and sliding out during step 6.
TEST_F(TutorialTest, TheStripSlidesFasterIntoStepSevenAndOutOfStepSix) {
    struct Case {
        int step, state, pixelsPerSecond;
    };
    const Case cases[] = {
        {S::TUTORIAL_STEP_WELCOME, S::TUTORIAL_MESSAGE_SLIDING_IN, 70},
        {S::TUTORIAL_STEP_WELCOME, S::TUTORIAL_MESSAGE_SLIDING_OUT, 70},
        {S::TUTORIAL_STEP_CHRONOSLIP, S::TUTORIAL_MESSAGE_SLIDING_IN, 70},
        {S::TUTORIAL_STEP_CHRONOSLIP, S::TUTORIAL_MESSAGE_SLIDING_OUT, 140},
        {S::TUTORIAL_STEP_SLOW_TIME, S::TUTORIAL_MESSAGE_SLIDING_IN, 140},
        {S::TUTORIAL_STEP_SLOW_TIME, S::TUTORIAL_MESSAGE_SLIDING_OUT, 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.step << " state " << c.state);
        S& scene = bareTutorial(c.step);
        // From hidden in, from shown out: an eighth of a second moves at most 17.5 px of its 35.
        const int screenF = engine().getHeight() * ONE, shownF = screenF - P::height(scene) * ONE;
        ASSERT_GE(P::height(scene), 35);
        const bool in = c.state == S::TUTORIAL_MESSAGE_SLIDING_IN;
        P::topF(scene) = in ? screenF : shownF;
        P::messageState(scene) = c.state;
        P::updateMessage(scene, 128);
        EXPECT_EQ(in ? screenF - P::topF(scene) : P::topF(scene) - shownF, c.pixelsPerSecond * ONE / 8);
        EXPECT_EQ(P::messageState(scene), c.state) << "still moving";
    }
}

// ---- steps

// The traffic step lets lane traffic in, stops it after 10 s and then waits for the last civilian
// car to leave; a goal performed before its step counts as soon as the step begins.
TEST_F(TutorialTest, TheTrafficStepWaitsForTheLastCivilianAndAnEarlierGoalCounts) {
    S& scene = bareTutorial(S::TUTORIAL_STEP_TRAFFIC);
    EXPECT_EQ(P::trafficSuppression(scene), S::TUTORIAL_TRAFFIC_LANES_ONLY);
    P::civCount(scene) = 1;
    P::goalBits(scene).fetch_or(S::TUTORIAL_GOAL_CHRONOSLIP);  // the Chronoslip tried early
    for (int t = 0; t < 30000; t += DT) scene.updateTutorial(DT);
    EXPECT_EQ(P::step(scene).load(), S::TUTORIAL_STEP_TRAFFIC);
    EXPECT_EQ(P::trafficSuppression(scene), S::TRAFFIC_SUPPRESS_ALL);
    P::civCount(scene) = 0;
    scene.updateTutorial(DT);
    EXPECT_EQ(P::step(scene).load(), S::TUTORIAL_STEP_CHRONOSLIP);
    scene.updateTutorial(DT);
    EXPECT_TRUE(P::goalReached(scene));
    EXPECT_EQ(P::stepTimer(scene), S::TUTORIAL_GOAL_WAIT) << "the next step a second later";
}

// The slipstream step's rival comes from the event's first opponent car, 3.0 behind the player
// in the player's lane, and drops back at the goal. With no opponent in the event, or no free
// slot, there is no rival: the step still waits for the slipstream and then goes on. A rival
// already gone leaves the car that took its slot alone.
TEST_F(TutorialTest, TheSlipstreamStepWithAndWithoutItsRival) {
    enum Setting { WITH_RIVAL, NO_OPPONENT, NO_FREE_SLOT, RIVAL_GONE };
    for (Setting setting : {WITH_RIVAL, NO_OPPONENT, NO_FREE_SLOT, RIVAL_GONE}) {
        SCOPED_TRACE(setting);
        FadeScene& scene = tutorial();
        TrackObject& car = *scene.getPlayerCar();
        Event& event = engine().getCurrentEvent();
        const midp::array<int> opponents = event.m_opponentCars;
        ASSERT_GT(opponents.length, 0);
        if (setting == NO_OPPONENT) event.m_opponentCars = midp::array<int>();
        if (setting == NO_FREE_SLOT) {
            while (scene.createObject(TrackObject::TYPE_SPARKS, -1, 0, 0) != nullptr) {
            }
        }
        scene.tutorialStateTransition(S::TUTORIAL_STEP_SLIPSTREAM);
        event.m_opponentCars = opponents;
        TrackObject* rival = P::rival(scene);
        if (setting == WITH_RIVAL || setting == RIVAL_GONE) {
            ASSERT_NE(rival, nullptr);
            EXPECT_EQ(rival->getObjectType(), TrackObject::TYPE_TUTORIAL_ENEMY);
            EXPECT_NEAR(car.getSplineDistanceTo(rival), -S::TUTORIAL_ENEMY_SPAWN_DIST, ONE / 100);
            EXPECT_EQ(rival->getLateralPosF(), car.getLateralPosF());
        } else {
            EXPECT_EQ(rival, nullptr);
        }
        for (int i = 0; i < 20; ++i) scene.update(DT);
        EXPECT_EQ(P::step(scene).load(), S::TUTORIAL_STEP_SLIPSTREAM) << "waits for the slipstream";
        TrackObject* taker = nullptr;
        if (setting == RIVAL_GONE) {
            rival->destroy();
            taker = scene.createObject(TrackObject::TYPE_SPARKS, -1, 0, 0);
            ASSERT_EQ(taker, rival) << "the lowest free slot is taken again";
        }
        P::goalBits(scene).fetch_or(S::TUTORIAL_GOAL_SLIPSTREAM);
        scene.update(DT);
        EXPECT_EQ(P::step(scene).load(), S::TUTORIAL_STEP_NITRO);
        if (setting == WITH_RIVAL) {
            EXPECT_TRUE(rival->isDeadOrDying());
        }
        if (taker) {
            EXPECT_TRUE(taker->isInitialised());
            EXPECT_FALSE(taker->isDeadOrDying());
        }
    }
}

}  // namespace
