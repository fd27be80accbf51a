// The tutorial race: a scripted run of the sample tutorial through its eleven steps to a win
// (tilt through the worker's accelerometer reading, touches through the scene's pointer
// operations), the message strip's waiting and speeds, the traffic step's wait, and the
// slipstream step without a rival.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "framework/AnimPlayerQuad.h"
#include "framework/QuadEffectManager.h"
#include "platform/accel/Accel.h"
#include "race/SceneGameThread.h"
#include "tests/engine/SavedCareer.h"
#include "tests/race/SceneFixture.h"
#include "track/NonUniformSpline.h"

struct SceneGameTutorialProbe {
    static std::atomic<int>& step(SceneGame& s) { return s.m_tutorialStep; }
    static std::atomic<int>& goalBits(SceneGame& s) { return s.m_tutorialGoalBits; }
    static int& stepTimer(SceneGame& s) { return s.m_tutorialStepTimer; }
    static TrackObject* rival(SceneGame& s) { return s.m_tutorialRival; }
    static bool goalReached(SceneGame& s) { return s.m_tutorialGoalReached; }
    static int shownMessage(SceneGame& s) { return s.m_tutorialMessage; }
    static int nextMessage(SceneGame& s) { return s.m_tutorialNextMessage; }
    static int& topF(SceneGame& s) { return s.m_tutorialMessageTopF; }
    static int& messageState(SceneGame& s) { return s.m_tutorialMessageState; }
    static int& civCount(SceneGame& s) { return s.m_civCount; }
    static int& trafficSuppression(SceneGame& s) { return s.m_trafficSuppression; }
    static int height(SceneGame& s) { return s.getTutorialMessageHeight(); }
    static void setMessage(SceneGame& s, int id) { s.setTutorialMessage(id); }
    static void updateMessage(SceneGame& s, int dt) { s.updateTutorialMessage(dt); }
};

namespace {

using S = SceneGame;
using P = SceneGameTutorialProbe;
constexpr int ONE = 1 << 16;
constexpr int DT = 16;
constexpr int TUTORIAL_SECTOR = 4, TUTORIAL_EVENT = 0;
// The sample language's instructions of the welcome and brake steps.
constexpr int WELCOME_TEXT = 409, BRAKE_TEXT = 410;

class TutorialTest : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        if (HasFatalFailure()) return;
        loadTexts();
        newCareerInFirstCar();
    }
    void TearDown() override {
        m_fadeScene.reset();  // its worker has ended before the device is touched
        platform::accel::setTilt(0.0f);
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
    // A tutorial scene with its player and nothing loaded, racing, in the step.
    S& bareTutorial(int step) {
        S& scene = makeFadeScene(Event::TYPE_TUTORIAL);
        makePlayer(scene);
        Access::state(scene) = S::STATE_MAIN;
        scene.tutorialStateTransition(step);
        return scene;
    }
};

// ---- the scripted run

// Plays the tutorial frame by frame as a player would, noting each step entered.
class Player {
public:
    explicit Player(S& scene) : m_scene(scene) {}

    // Frames until done() or `most` frames; `each` acts before every frame. With the worker
    // reading, a frame waits for a pass of the worker after it, so the tilt it asked for is read.
    bool until(const std::function<bool()>& done, int most, const std::function<void(int)>& each = {},
               bool worker = false) {
        for (int frame = 0; frame < most; ++frame) {
            if (done()) return true;
            if (m_scene.getState() != S::STATE_MAIN) return done();
            if (each) each(frame);
            const int passes = m_scene.getWorker()->passes();
            m_scene.update(DT);
            note();
            if (worker) {
                for (int i = 0; i < 500 && m_scene.getWorker()->passes() <= passes; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        return done();
    }
    bool untilStep(int step, int most, const std::function<void(int)>& each = {}, bool worker = false) {
        return until([&] { return P::step(m_scene).load() >= step; }, most, each, worker);
    }
    bool untilGoal(int bit, int most, const std::function<void(int)>& each = {}, bool worker = false) {
        return until([&] { return (P::goalBits(m_scene).load() & bit) != 0; }, most, each, worker);
    }
    // A one-finger swipe from (x, y) by dy over two frames' touches.
    void swipe(int frame, int dy) {
        if (frame % 30 == 0) m_scene.pointerPressed(300, 300, 0, 0);
        if (frame % 30 == 1) m_scene.pointerDragged(300, 300 + dy, 0);
        if (frame % 30 == 2) m_scene.pointerReleased(300, 300 + dy, 0);
    }
    const std::vector<int>& steps() const { return m_steps; }

private:
    void note() {
        const int step = P::step(m_scene).load();
        if (m_steps.empty() || m_steps.back() != step) m_steps.push_back(step);
    }
    S& m_scene;
    std::vector<int> m_steps{1};
};

// The whole tutorial played through the input layer with the worker reading the tilted device
// (also the threads' run under ThreadSanitizer): every step in order, the race won, its lap
// records kept and its event cleared.
TEST_F(TutorialTest, AScriptedRunPassesEveryStepAndEndsWon) {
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
    // The device tipped one way, then the other, read by the worker.
    for (float tilt : {-40.0f, 40.0f}) {
        platform::accel::setTilt(tilt);
        const int bit = tilt < 0 ? S::TUTORIAL_GOAL_TILT_NEGATIVE : S::TUTORIAL_GOAL_TILT_POSITIVE;
        ASSERT_TRUE(player.untilGoal(bit, 5 * SECOND, {}, true)) << tilt;
    }
    platform::accel::setTilt(0.0f);
    ASSERT_TRUE(player.untilStep(S::TUTORIAL_STEP_TRAFFIC, 3 * SECOND, {}, true));
    ASSERT_TRUE(player.untilStep(S::TUTORIAL_STEP_CHRONOSLIP, 12 * SECOND));
    // A swipe down starts the Chronoslip; a tap ends it.
    ASSERT_TRUE(
        player.untilGoal(S::TUTORIAL_GOAL_CHRONOSLIP, 10 * SECOND, [&](int f) { player.swipe(f, 60); }));
    scene.pointerPressed(300, 300, 0, 0);
    scene.update(DT);
    scene.pointerReleased(300, 300, 0);
    ASSERT_TRUE(player.untilStep(S::TUTORIAL_STEP_DRIFT, 7 * SECOND));
    // Tipped hard one way and the other until a drift has run and ended.
    ASSERT_TRUE(player.untilGoal(
        S::TUTORIAL_GOAL_DRIFT, 40 * SECOND,
        [&](int f) { platform::accel::setTilt((f / SECOND) % 2 ? 45.0f : -45.0f); }, true));
    platform::accel::setTilt(0.0f);
    ASSERT_TRUE(player.untilStep(S::TUTORIAL_STEP_SLIPSTREAM, 3 * SECOND, {}, true));
    TrackObject* rival = P::rival(scene);
    ASSERT_NE(rival, nullptr);
    // Steered into the rival's line until its slipstream carries the player.
    ASSERT_TRUE(player.untilStep(
        S::TUTORIAL_STEP_NITRO, 60 * SECOND,
        [&](int) {
            const int off = car.getLateralPosF() - rival->getLateralPosF();
            platform::accel::setTilt(off > ONE / 20 ? -15.0f : off < -ONE / 20 ? 15.0f : 0.0f);
        },
        true));
    platform::accel::setTilt(0.0f);
    EXPECT_EQ(rival->isDeadOrDying(), true);
    // A swipe up fires the nitro; its end is the goal.
    ASSERT_TRUE(player.untilStep(S::TUTORIAL_STEP_DONE, 60 * SECOND, [&](int f) {
        if (!car.isBoosting() && (P::goalBits(scene).load() & S::TUTORIAL_GOAL_NITRO) == 0)
            player.swipe(f, -60);
    }));
    ASSERT_TRUE(player.until([&] { return scene.getState() != S::STATE_MAIN; }, 10 * SECOND));

    EXPECT_EQ(player.steps(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(scene.getState(), S::STATE_WON);
    EXPECT_EQ(Access::raceResult(scene), S::RESULT_WON);
    EXPECT_GE(P::topF(scene), engine().getHeight() * ONE) << "the strip has left";
    // After the won shot only the story page follows.
    for (int i = 0; i < 20 * SECOND && scene.getState() == S::STATE_WON; ++i) scene.update(DT);
    EXPECT_EQ(scene.getState(), S::STATE_POST_RACE);

    // The career as the front end writes it once the race is gone.
    const int track = engine().getEvent(TUTORIAL_SECTOR, TUTORIAL_EVENT).m_track;
    const int bestLap = scene.getBestLapTime();
    m_fadeScene.reset();
    ASSERT_TRUE(engine().saveRMSGameData());
    const CareerRecord saved = savedcareer::storedRecord(engine());
    EXPECT_TRUE(saved.sectors[TUTORIAL_SECTOR][TUTORIAL_EVENT].cleared);
    EXPECT_EQ(saved.tracks[track].bestLap, bestLap > 0 ? bestLap : 0);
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

// The strip moves 70 px a second, 140 sliding in during step 7 and sliding out during step 6.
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
        // Half way, with room to move 20 px either way.
        const int startF = (engine().getHeight() - P::height(scene) / 2) * ONE;
        ASSERT_GE(P::height(scene), 35);
        P::topF(scene) = startF;
        P::messageState(scene) = c.state;
        P::updateMessage(scene, 100);
        const int moved =
            c.state == S::TUTORIAL_MESSAGE_SLIDING_IN ? startF - P::topF(scene) : P::topF(scene) - startF;
        EXPECT_NEAR(moved, c.pixelsPerSecond * ONE / 10, ONE / 100);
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
// slot, there is no rival: the step still waits for the slipstream and then goes on.
TEST_F(TutorialTest, TheSlipstreamStepWithAndWithoutItsRival) {
    enum Setting { WITH_RIVAL, NO_OPPONENT, NO_FREE_SLOT };
    for (Setting setting : {WITH_RIVAL, NO_OPPONENT, NO_FREE_SLOT}) {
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
        if (setting == WITH_RIVAL) {
            ASSERT_NE(rival, nullptr);
            EXPECT_EQ(rival->getObjectType(), TrackObject::TYPE_TUTORIAL_ENEMY);
            EXPECT_NEAR(car.getSplineDistanceTo(rival), -S::TUTORIAL_ENEMY_SPAWN_DIST, ONE / 100);
            EXPECT_EQ(rival->getLateralPosF(), car.getLateralPosF());
        } else {
            EXPECT_EQ(rival, nullptr);
        }
        for (int i = 0; i < 20; ++i) scene.update(DT);
        EXPECT_EQ(P::step(scene).load(), S::TUTORIAL_STEP_SLIPSTREAM) << "waits for the slipstream";
        P::goalBits(scene).fetch_or(S::TUTORIAL_GOAL_SLIPSTREAM);
        scene.update(DT);
        EXPECT_EQ(P::step(scene).load(), S::TUTORIAL_STEP_NITRO);
        if (rival) EXPECT_EQ(rival->isDeadOrDying(), true);
    }
}

}  // namespace
