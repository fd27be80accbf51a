// The drift mini-game on a race loaded from the sample folder: when a hard tilt starts a drift,
// the states and the score display, the needle's ending rules and its limit, the points and the
// nitro they pay, cancelling, and tracks without sections.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include "engine/tables/Event.h"
#include "framework/AnimPlayer3D.h"
#include "framework/AnimPlayerQuad.h"
#include "framework/QuadEffectManager.h"
#include "framework/SignalFilter.h"
#include "tests/race/SceneFixture.h"
#include "track/NonUniformSpline.h"

// Hands the tests references to the scene's private drift fields, so that one accessor both reads
// a value and sets it up. The atomic fields are returned as atomics, because the tilt test has a
// second thread feeding readings while the drift code runs.
struct SceneGameTestAccess::Drift {
    static int& state(SceneGame& s) { return s.m_driftMiniGameState; }
    static int& needle(SceneGame& s) { return s.m_driftNeedleF; }
    static int& time(SceneGame& s) { return s.m_driftTime; }
    static int& points(SceneGame& s) { return s.m_driftPointsF; }
    static int& limitTimer(SceneGame& s) { return s.m_driftLimitTimer; }
    static int& cooldown(SceneGame& s) { return s.m_driftTriggerCooldown; }
    static int& recovery(SceneGame& s) { return s.m_driftTimer; }
    static int& startSteering(SceneGame& s) { return s.m_driftStartSteeringF; }
    static bool& cornerChangeNear(SceneGame& s) { return s.m_driftCornerChangeNear; }
    static std::atomic<float>& roll(SceneGame& s) { return s.m_instantRoll; }
    static std::atomic<int>& tilt(SceneGame& s) { return s.m_tiltTargetF; }
    static std::atomic<int>& sideBits(SceneGame& s) { return s.m_tiltSideBits; }
    static int& steering(SceneGame& s) { return s.m_steeringF; }
    static bool& focus(SceneGame& s) { return s.m_focusActive; }
    static std::atomic<int>& tutorialStep(SceneGame& s) { return s.m_tutorialStep; }
    static std::atomic<int>& tutorialGoalBits(SceneGame& s) { return s.m_tutorialGoalBits; }
    static int& gauge(SceneGame& s) { return s.m_nitroGaugeF; }
    static int& readyTimer(SceneGame& s) { return s.m_nitroReadyTimer; }
    static float blend(SceneGame& s) { return s.m_driftBlendFilter->getFilteredValue(); }
    // Gives out the filter itself rather than its value, so that a test can pin the wobble with
    // setSteadyState and also read what the drift has made of it.
    static SignalFilter& wobble(SceneGame& s) { return *s.m_driftMiniGameFilter; }
    static bool nearNow(SceneGame& s) { return s.isCornerChangeNear(); }
    // The sections around the player; false where no drift can run.
    static bool sections(SceneGame& s, int& rating, int& nextRating, int& nextAheadF) {
        // With no next section the rating reads 0 and the distance INT_MAX, so a caller asking for
        // "more than x ahead" gets yes without a separate check.
        SceneGame::DriftSections d;
        if (!s.findDriftSections(d)) return false;
        rating = d.rating;
        nextRating = d.hasNext ? d.nextRating : 0;
        nextAheadF = d.hasNext ? d.nextAheadF : INT_MAX;
        return true;
    }
    static QuadEffectManager& quads(SceneGame& s) { return s.quads(); }
};

namespace {

using S = SceneGame;
using P = SceneGameTestAccess::Drift;
// 1.0 in 16.16 fixed point, the unit of the speeds, distances, needle and tilt used here: 0.5 is
// 32768 and 3.75 is 245760.
constexpr int ONE = 1 << 16;
constexpr int FAST = 5 * ONE;  // above the drift's least speed

// Offers two kinds of scene. startedRace loads a whole race, for tests that need the score
// display, the messages or the frame loop; sectionTrack builds a small track of known distances,
// for tests of exact boundaries.
class DriftTest : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here before the steps that build on it.
        if (HasFatalFailure()) return;
        loadTexts();
        newCareerInFirstCar();
    }

    // A loaded race of the type with no rivals, started, its player fast and no drift running.
    FadeScene& startedRace(int type = Event::TYPE_SPRINT) {
        // Emptied before the scene is made and loaded, so that the load already finds a race
        // without rivals.
        engine().getQuickRaceEvent().m_opponentCars = midp::array<int>(0);
        FadeScene& scene = makeFadeScene(type);
        loadHere(scene);
        // A fixed seed makes the random choices that follow the load the same on each run.
        engine().seedRandom(5);
        scene.stateTransition(S::STATE_START_RACE);
        // Gives a drift state left by the start up to 200 steps of 16 ms, 3.2 seconds, to settle.
        // The check below is an EXPECT because an ASSERT cannot be used in a function that returns
        // a value.
        for (int i = 0; i < 200 && P::state(scene) != S::DRIFT_NONE; ++i) scene.updateDriftMiniGame(16);
        EXPECT_EQ(P::state(scene), S::DRIFT_NONE);
        scene.getPlayerCar()->setSpeedF(FAST);
        return scene;
    }
    static TrackObject& player(SceneGame& s) { return *s.getPlayerCar(); }

    // A bare scene whose closed track is a rectangle of 30 nodes 2.0 apart (node i at 2i, 60.0
    // round) in five sections: a straight from 0 to 20, right corners from 20 and from 30 (rating
    // 2), a left corner from 40 (-1) and a right one from 50 (1). Its player is fast.
    FadeScene& sectionTrack(int type = Event::TYPE_SPRINT) {
        FadeScene& scene = makeFadeScene(type);
        TrackObject& car = makePlayer(scene);
        NonUniformSpline& spline = *scene.getTrackSpline();
        static const int ratings[5] = {0, 2, 2, -1, 1};
        // The rating given with each node makes a corner, not the shape of the rectangle: nodes 20
        // to 24 lie on a straight edge and still rate -1. Sections 1 and 2 turn the same way,
        // which gives a boundary where the direction does not change.
        for (int i = 0; i < 30; ++i) {
            const int x = i < 10 ? 2 * i : i < 15 ? 20 : i < 25 ? 20 - 2 * (i - 15) : 0;
            const int z = i < 10 ? 0 : i < 15 ? 2 * (i - 10) : i < 25 ? 10 : 10 - 2 * (i - 25);
            // Nodes 0 to 9 are section 0, then each five nodes make one more: node 12 gives 1 + 2
            // / 5 = 1 and node 22 gives 1 + 12 / 5 = 3, the left corner.
            const int section = i < 10 ? 0 : 1 + (i - 10) / 5;
            spline.addNode(x * ONE, 0, z * ONE, ratings[section], 0, 0, section);
        }
        spline.buildSpline(true);
        car.setSpeedF(FAST);
        return scene;
    }
    // Distance of a node of the track (about 2.0 x node).
    static int node(SceneGame& s, int i) { return s.getTrackSpline()->getDistanceAtNode(i); }
    static void placeAt(SceneGame& s, int distanceF) { player(s).setSplineDistance(distanceF); }
    // Runs drift steps with the needle held at `needle` until the state is `state` (bounded).
    static void stepUntil(SceneGame& s, int state, int needle) {
        // A drift step may move the needle, so it is written again before each one; otherwise the
        // drift could end by the needle's rules before the wanted state comes. 500 steps are 8
        // seconds. The ASSERT leaves only this helper, and the calling test goes on.
        for (int i = 0; i < 500 && P::state(s) != state; ++i) {
            P::needle(s) = needle;
            s.updateDriftMiniGame(16);
        }
        ASSERT_EQ(P::state(s), state);
    }
    // Places the player in a corner of the loaded race's track, well away from its sections'
    // ends; the corner's sign (0 when the track has none).
    static int placeInCorner(SceneGame& s) {
        // Tries the lap in steps of 0.125 and stops at the first fitting place, leaving the player
        // there. When nothing fits, the player stays at the last place tried, so callers check the
        // result for 0 first.
        const int length = s.getTrackSpline()->getMaxDistance();
        for (int d = 0; d < length; d += ONE / 8) {
            placeAt(s, d);
            int rating = 0, next = 0, ahead = 0;
            // The 5.0 ahead is more than the 4.5 at which a corner change counts as near. nearNow
            // is asked as well because it also looks at the boundary behind the player.
            if (P::sections(s, rating, next, ahead) && rating != 0 && ahead > 5 * ONE && !P::nearNow(s))
                return rating > 0 ? 1 : -1;
        }
        return 0;
    }
    // Asks the mesh and not the drift state, so a test can check that what is drawn agrees with
    // the state.
    static bool displayShown(SceneGame& s) { return P::quads(s).getMeshVisible(S::DRIFT_DISPLAY_MESH); }
};

// ---- starting

TEST_F(DriftTest, AHardTiltStartsADriftOnlyInOrJustBeforeACornerAtSpeedAndNotTooSoon) {
    FadeScene& scene = sectionTrack();
    struct Case {
        const char* name;
        float roll;
        int distanceF, speedF, cooldown, state;
        bool focus;
        bool starts;
        int cooldownAfter;
    };
    // About 4.5 into the first right corner, so that in the cases using it the place allows a
    // drift and another condition decides.
    const int in = node(scene, 12) + ONE / 2;
    const int corner = node(scene, 10);
    const int slow = S::DRIFT_MIN_SPEED_F;
    // The last column shows how far a try got. A roll of 23, or the camera focus, stops it before
    // the cooldown is set, leaving 0. A hard enough roll sets 400 even if the speed, the place or
    // the closing display then refuses the drift. A cooldown of 16 is used up by the 16 ms step
    // and allows a start; 17 leaves 1 and does not.
    const Case cases[] = {
        {"a roll of 23.1 in a corner", 23.1f, in, FAST, 0, 0, false, true, 400},
        {"or the other way", -23.1f, in, FAST, 0, 0, false, true, 400},
        {"a roll of 23 is not enough", 23.0f, in, FAST, 0, 0, false, false, 0},
        {"at 3.75 exactly", 30.0f, in, slow, 0, 0, false, true, 400},
        {"just slower tries and waits", 30.0f, in, slow - 1, 0, 0, false, false, 400},
        {"a cooldown that runs out this step", 30.0f, in, FAST, 16, 0, false, true, 400},
        {"one that does not", 30.0f, in, FAST, 17, 0, false, false, 1},
        {"while the camera focus runs", 30.0f, in, FAST, 0, 0, true, false, 0},
        {"while the last display closes", 30.0f, in, FAST, 0, S::DRIFT_DISPLAY_CLOSING, false, false, 400},
        {"a straight with a corner just under 4.0 ahead", 30.0f, corner - 4 * ONE + 1, FAST, 0, 0, false,
         true, 400},
        {"a straight with the corner 4.0 ahead", 30.0f, corner - 4 * ONE, FAST, 0, 0, false, false, 400},
        {"a corner ending in a straight", 30.0f, node(scene, 29) + ONE / 2, FAST, 0, 0, false, true, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one scene, so each sets every value it depends on instead of inheriting
        // what the case before left.
        P::state(scene) = c.state;
        placeAt(scene, c.distanceF);
        player(scene).setSpeedF(c.speedF);
        player(scene).setAccelerating(true);
        P::roll(scene) = c.roll;
        P::cooldown(scene) = c.cooldown;
        P::focus(scene) = c.focus;
        // The tilt, side bits, steering and needle get values that a start must change, so the
        // checks below cannot pass on values that were already right.
        P::tilt(scene) = ONE;
        P::sideBits(scene) = S::TILT_LEFT_BITS;
        P::steering(scene) = 1234;
        P::needle(scene) = 999;
        scene.updateDriftTriggering(16);
        EXPECT_EQ(P::cooldown(scene), c.cooldownAfter);
        if (!c.starts) {
            // A refused try must leave the state as it was, which for the closing display means it
            // keeps closing.
            EXPECT_EQ(P::state(scene), c.state);
            continue;
        }
        EXPECT_EQ(P::state(scene), S::DRIFT_RUNNING);
        EXPECT_EQ(P::startSteering(scene), S::DRIFT_START_STEERING_MAX_F) << "the tilt clamped to 0.6";
        EXPECT_EQ(P::needle(scene), 0);
        EXPECT_FALSE(player(scene).isAccelerating());
        EXPECT_EQ(P::steering(scene), 0);
        EXPECT_EQ(P::sideBits(scene).load(), 0);
    }
}

TEST_F(DriftTest, ATrackWithoutSectionsStartsNoDrift) {
    for (int nodes : {0, 1}) {
        SCOPED_TRACE(testing::Message() << nodes << " nodes");
        FadeScene& scene = makeFadeScene(Event::TYPE_SPRINT);
        TrackObject& car = makePlayer(scene);
        // The single node is rated 2, a corner, so it is the lack of sections that refuses the
        // drift and not a straight.
        for (int i = 0; i < nodes; ++i) scene.getTrackSpline()->addNode(0, 0, 0, 2, 0, 0, 0);
        scene.getTrackSpline()->buildSpline(true);
        car.setSpeedF(FAST);
        P::roll(scene) = 45.0f;
        scene.updateDriftTriggering(16);
        EXPECT_EQ(P::state(scene), S::DRIFT_NONE);
        // A drift running when the track has none reads no sections either.
        P::state(scene) = S::DRIFT_RUNNING;
        // Covers a drift already running, which looks for sections again in its own step and must
        // cope with finding none.
        scene.updateDriftMiniGame(16);
        EXPECT_FALSE(P::cornerChangeNear(scene));
    }
}

// ---- the corner change near

TEST_F(DriftTest, ACornerChangeIsNearWithinJustUnder4Point5OfASectionBoundaryEitherWay) {
    FadeScene& scene = sectionTrack();
    const auto at = [&](int i) { return node(scene, i); };
    struct Case {
        const char* name;
        int distanceF;
        bool near;
    };
    // The limit itself still counts as near and one unit more does not. With nodes about 2.0
    // apart, node 13 plus 1.0 is about 27, 3.0 before the boundary at 30, but both sides of it
    // turn right, so nothing changes there. Node 19 is about 2.0 before the left corner at 40,
    // which does count.
    const Case cases[] = {
        {"a corner just under 4.5 ahead", at(10) - S::DRIFT_CORNER_CHANGE_NEAR_F, true},
        {"4.5 ahead", at(10) - S::DRIFT_CORNER_CHANGE_NEAR_F - 1, false},
        {"the straight 2.0 behind", at(11), true},
        {"a corner of the same way ahead", at(13) + ONE, false},
        {"a corner the other way ahead", at(19), true},
        {"a corner ahead over the lap's end", at(29) + ONE / 2, true},
        {"a corner behind over the lap's end", ONE, true},
        {"mid-straight", at(5), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        placeAt(scene, c.distanceF);
        EXPECT_EQ(P::nearNow(scene), c.near);
    }
}

// ---- the states

TEST_F(DriftTest, ADriftShowsItsScoreFrom1500MsAndClosesTheDisplayWhenItEnds) {
    FadeScene& scene = startedRace();
    const int sign = placeInCorner(scene);
    ASSERT_NE(sign, 0) << "the sample track has corners";
    // The needle's sign is compared with the corner's: the opposite sign holds the drift and the
    // same sign can end it. A value of 0.5 also stays clear of the limit at 1.0.
    const int against = -sign * ONE / 2;  // the needle against the corner holds the drift
    scene.startDriftMiniGame();
    ASSERT_EQ(P::state(scene), S::DRIFT_RUNNING);

    // 1499 ms: no display yet; the blend is full while the drift runs.
    for (int i = 0; i < 15; ++i) {
        // Fourteen steps of 100 ms and one of 99 make 1499, so the single millisecond added
        // afterwards is the one that opens the display.
        P::needle(scene) = against;
        scene.updateDriftMiniGame(i < 14 ? 100 : 99);
    }
    EXPECT_EQ(P::state(scene), S::DRIFT_RUNNING);
    EXPECT_FALSE(displayShown(scene));
    EXPECT_EQ(P::blend(scene), 1.0f);

    P::needle(scene) = against;
    scene.updateDriftMiniGame(1);
    EXPECT_EQ(P::state(scene), S::DRIFT_DISPLAY_SLIDING_IN);
    EXPECT_TRUE(displayShown(scene));
    stepUntil(scene, S::DRIFT_DISPLAY_SHOWN, against);
    EXPECT_TRUE(displayShown(scene));

    // Ends the drift while its display is fully shown, so the state has to pass through closing
    // before it reaches none.
    scene.endDriftMiniGame();
    EXPECT_EQ(P::state(scene), S::DRIFT_DISPLAY_CLOSING);
    EXPECT_TRUE(player(scene).isAccelerating());
    EXPECT_EQ(P::recovery(scene), S::DRIFT_RECOVERY_TIME);
    stepUntil(scene, S::DRIFT_NONE, against);
    EXPECT_FALSE(displayShown(scene));
    EXPECT_LT(P::recovery(scene), S::DRIFT_RECOVERY_TIME)
        << "the recovery counts down once the drift is over";
    EXPECT_LT(P::blend(scene), 1.0f) << "the blend falls back";
}

TEST_F(DriftTest, TheRacingFrameStartsADriftOnAHardTiltAndRunsItToItsScoreDisplay) {
    FadeScene& scene = startedRace();
    // Puts the scene straight into its racing state, so that updateMain can be driven frame by
    // frame from here.
    Access::state(scene) = S::STATE_MAIN;
    Access::countdownPlayer(scene).setAnimating(false);  // the lights are out
    player(scene).setSpeedF(0);
    player(scene).setAccelerating(true);
    // Lets the car speed up by itself to 6.0, well above the 3.75 a drift needs, within at most
    // 1000 frames. Moving the player to a corner afterwards changes only the distance along the
    // track.
    for (int i = 0; i < 1000 && player(scene).getSpeedF() < 6 * ONE; ++i) scene.updateMain(16);
    ASSERT_GE(player(scene).getSpeedF(), 6 * ONE) << "the car gets up to speed";
    ASSERT_NE(placeInCorner(scene), 0);
    ASSERT_EQ(P::state(scene), S::DRIFT_NONE) << "no drift without a tilt";

    P::roll(scene) = 30.0f;
    scene.updateMain(16);
    ASSERT_EQ(P::state(scene), S::DRIFT_RUNNING);
    EXPECT_FALSE(player(scene).isAccelerating());
    for (int i = 0; i < 100 && P::state(scene) == S::DRIFT_RUNNING; ++i) scene.updateMain(16);
    EXPECT_EQ(P::state(scene), S::DRIFT_DISPLAY_SLIDING_IN);
    // 93 frames of 16 ms make 1488 and 94 make 1504, the first total to reach 1500. The time
    // therefore also shows that each frame was counted once.
    EXPECT_EQ(P::time(scene), 1504) << "the drift counts the frames' time";
    EXPECT_EQ(P::blend(scene), 1.0f);
}

TEST_F(DriftTest, CancellingClosesTheDisplayFromWhereItIsOrEndsADriftWithoutOneAtOnce) {
    FadeScene& scene = startedRace();
    AnimPlayerQuad* anim = P::quads(scene).getAnim(S::DRIFT_DISPLAY_ANIM);
    ASSERT_NE(anim, nullptr);
    struct Case {
        int state, after;
        bool backToStart;  // the slide plays back to its start, else the closing part plays
    };
    // Cancelling while the display already closes plays the closing part again, and cancelling
    // without a drift touches no animation. In both cases the car still gets its acceleration back
    // and the recovery time is set.
    const Case cases[] = {{S::DRIFT_RUNNING, S::DRIFT_NONE, false},
                          {S::DRIFT_WAITING_FOR_MESSAGE, S::DRIFT_NONE, false},
                          {S::DRIFT_DISPLAY_SLIDING_IN, S::DRIFT_DISPLAY_CLOSING, true},
                          {S::DRIFT_DISPLAY_SHOWN, S::DRIFT_DISPLAY_CLOSING, false},
                          {S::DRIFT_DISPLAY_CLOSING, S::DRIFT_DISPLAY_CLOSING, false},
                          {S::DRIFT_NONE, S::DRIFT_NONE, false}};  // a bump without a drift
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        P::state(scene) = c.state;
        // Only this state needs a real slide under way: the display is started and moved on by one
        // step, so that there is something to play back.
        if (c.state == S::DRIFT_DISPLAY_SLIDING_IN) {
            scene.startDriftMiniGameDisplaySlide();
            P::quads(scene).updateAnim(S::DRIFT_DISPLAY_ANIM, 1);
        }
        // Stops the animation and gives it a range of -1, which the checks do not expect, so
        // whatever is found afterwards was set by the cancel.
        anim->m_playing = false;
        anim->m_from = anim->m_to = -1;
        player(scene).setAccelerating(false);
        P::recovery(scene) = 0;
        scene.cancelDriftMiniGame();
        EXPECT_EQ(P::state(scene), c.after);
        EXPECT_TRUE(player(scene).isAccelerating());
        EXPECT_EQ(P::recovery(scene), S::DRIFT_RECOVERY_TIME);
        if (c.after == S::DRIFT_NONE) {
            EXPECT_FALSE(anim->m_playing);
        } else if (c.backToStart) {
            EXPECT_TRUE(anim->m_playing);
            EXPECT_EQ(anim->m_to, 0);
        } else {
            EXPECT_TRUE(anim->m_playing);
            EXPECT_EQ(anim->m_from, 1);
            EXPECT_EQ(anim->m_to, 2);
        }
        // Plays a closing display to its end so that the next case does not inherit it; where the
        // state is already none, no step runs.
        stepUntil(scene, S::DRIFT_NONE, 0);
    }
}

TEST_F(DriftTest, ADriftEndingInTheTutorialsDriftStepMarksItsGoalButABumpWithoutOneDoesNot) {
    struct Case {
        int type, step, state, bits;
    };
    // The goal's bit is 0x20, added to the 0x1 already there, giving 0x21. A closing display adds
    // nothing, since its drift is already over, and neither does another step or another event
    // type.
    const Case cases[] = {{Event::TYPE_TUTORIAL, S::TUTORIAL_STEP_DRIFT, S::DRIFT_RUNNING, 0x21},
                          {Event::TYPE_TUTORIAL, S::TUTORIAL_STEP_DRIFT, S::DRIFT_DISPLAY_SHOWN, 0x21},
                          {Event::TYPE_TUTORIAL, S::TUTORIAL_STEP_DRIFT, S::DRIFT_NONE, 0x1},
                          {Event::TYPE_TUTORIAL, S::TUTORIAL_STEP_DRIFT, S::DRIFT_DISPLAY_CLOSING, 0x1},
                          {Event::TYPE_TUTORIAL, S::TUTORIAL_STEP_DRIFT - 1, S::DRIFT_RUNNING, 0x1},
                          {Event::TYPE_SPRINT, S::TUTORIAL_STEP_DRIFT, S::DRIFT_RUNNING, 0x1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " step " << c.step << " state " << c.state);
        FadeScene& scene = makeFadeScene(c.type);
        makePlayer(scene);
        P::tutorialStep(scene) = c.step;
        P::tutorialGoalBits(scene) = 0x1;
        P::state(scene) = c.state;
        scene.cancelDriftMiniGame();
        EXPECT_EQ(P::tutorialGoalBits(scene).load(), c.bits);
    }
}

// ---- points, pay and the needle

TEST_F(DriftTest, PointsGrowWithTheSquareOfTheNeedleAndStopAtTheLargestValue) {
    FadeScene& scene = sectionTrack();
    // A place in a right corner, where the negative needles of the cases hold the drift.
    placeAt(scene, node(scene, 12) + ONE / 2);
    struct Case {
        int needle, pointsBefore, pointsAfter;
    };
    // A 16 ms step at needle 1.0 pays 10 x Fmul(16 << 11, 1.0) = 327680 (5 points).
    const Case cases[] = {
        {-ONE / 2, 0, 81920}, {-3 * ONE / 4, 0, 184320}, {0, 7, 7}, {-ONE / 2, INT_MAX - 5, INT_MAX}};
    // At 0.5 the square is 0.25, and 0.25 x 327680 = 81920; at 0.75 it is 0.5625, giving 184320. A
    // needle at 0 earns nothing, so 7 stays 7. The last case would pass INT_MAX and must stop
    // there instead of wrapping to a negative score.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.needle);
        scene.startDriftMiniGame();
        // Points and needle are set after the start, so that nothing the start resets can
        // overwrite them.
        P::points(scene) = c.pointsBefore;
        P::needle(scene) = c.needle;
        scene.updateDriftMiniGame(16);
        EXPECT_EQ(P::points(scene), c.pointsAfter);
        scene.cancelDriftMiniGame();
    }
}

TEST_F(DriftTest, ADriftPaysItsPointsAndNitroOnlyWhenItEndsAfter1500Ms) {
    struct Case {
        int time;
        int pointsF;
        int gaugeAfterF;
        bool displayed;
        int paid;  // style points of the drift row
    };
    // 750 points make the nitro usable: 20.0 and the gauge's ready flash.
    // A drift of exactly 1500 ms has shown its score display but pays nothing.
    const Case cases[] = {{1499, 750 * ONE, 0, false, 0},
                          {1500, 750 * ONE, 0, true, 0},
                          {1501, 750 * ONE, 20 * ONE, true, 750},
                          {3000, 375 * ONE + ONE / 2, 10 * ONE + 873, true, 375}};
    // The nitro grows in proportion to the points: 375.5 x 20 / 750 = 10.01333, which is 10.0 and
    // 873 units once the rest is cut off. The style points drop the fraction too, so 375.5 pays
    // 375.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        FadeScene& scene = startedRace();
        const int sign = placeInCorner(scene);
        ASSERT_NE(sign, 0);
        P::gauge(scene) = 0;
        P::readyTimer(scene) = 0;
        scene.startDriftMiniGame();
        // Steps of 100 ms with a shortened last one land exactly on the wanted time: 1501 is
        // fifteen steps of 100 and one of 1.
        for (int t = 0; t < c.time; t += 100) {
            P::needle(scene) = -sign * ONE / 2;
            scene.updateDriftMiniGame(std::min(100, c.time - t));
        }
        ASSERT_EQ(P::time(scene), c.time);
        EXPECT_EQ(displayShown(scene), c.displayed);
        // Replaces what the needle earned on the way, so that the pay follows from the table's
        // number alone.
        P::points(scene) = c.pointsF;
        scene.endDriftMiniGame();
        EXPECT_EQ(P::gauge(scene), c.gaugeAfterF);
        // The ready flash depends on the gauge reaching 20.0; the 10.0 of the last case fills it
        // halfway without a flash.
        EXPECT_EQ(P::readyTimer(scene) > 0, c.gaugeAfterF >= 20 * ONE);
        EXPECT_EQ(P::state(scene), c.displayed ? S::DRIFT_DISPLAY_CLOSING : S::DRIFT_NONE);
        EXPECT_EQ(scene.driftScore(), c.paid);
        // The race's total equals the drift row because nothing else in this race has paid style
        // points.
        EXPECT_EQ(scene.getRaceStylePoints(), c.paid);
    }
}

TEST_F(DriftTest, AMessageOnScreenHoldsTheScoreDisplayBackUntilItLeaves) {
    FadeScene& scene = startedRace();
    const int sign = placeInCorner(scene);
    ASSERT_NE(sign, 0);
    scene.addMessage(S::getStylePointsTypeStringID(4), StatEntry::VALUE_STYLE_POINTS, 350);
    // Adding only queues the message; this step brings it on screen, which the rest of the test
    // relies on.
    scene.updateMessageQueue(16);
    ASSERT_TRUE(scene.isShownMessageOnScreen());

    scene.startDriftMiniGame();
    // Runs to 1501 ms, past the time at which the display would slide in if the screen were free.
    for (int t = 0; t < 1501; t += 100) {
        P::needle(scene) = -sign * ONE / 2;
        scene.updateDriftMiniGame(std::min(100, 1501 - t));
    }
    EXPECT_EQ(P::state(scene), S::DRIFT_WAITING_FOR_MESSAGE);

    // The message leaves and the queue slides the display in.
    for (int i = 0; i < 500 && P::state(scene) == S::DRIFT_WAITING_FOR_MESSAGE; ++i) {
        // The queue is stepped before the drift, and the needle is still held, because a waiting
        // drift goes on running and could end by its needle. The loop is bounded at 500 steps, 8
        // seconds.
        scene.updateMessageQueue(16);
        P::needle(scene) = -sign * ONE / 2;
        scene.updateDriftMiniGame(16);
    }
    EXPECT_FALSE(scene.isShownMessageOnScreen());
    EXPECT_EQ(P::state(scene), S::DRIFT_DISPLAY_SLIDING_IN);
    EXPECT_TRUE(displayShown(scene));
    stepUntil(scene, S::DRIFT_DISPLAY_SHOWN, -sign * ONE / 2);
}

TEST_F(DriftTest, TheNeedleEndsTheDriftWhenItPointsWithTheCornerUnlessTheCornerIsAboutToChange) {
    FadeScene& scene = sectionTrack();
    struct Case {
        const char* name;
        int cornerSign;  // 0: a straight
        int oldNeedle, tilt;
        bool near, spinning;
        int speedF;
        bool ends;
    };
    // The tilt moves the needle by -Fmul(72089, tilt) per 1024 ms: 0.5 moves it 0.0172 in 16 ms.
    const Case cases[] = {
        {"against a right corner", 1, -ONE / 4, 0, false, false, FAST, false},
        {"turned with it", 1, ONE / 100, -ONE / 2, false, false, FAST, true},
        {"turned with it as the corner changes fast", 1, ONE / 100, -ONE / 2, true, false, FAST, false},
        {"turned with it as the corner changes slowly", 1, ONE / 100, 0, true, false, FAST, true},
        {"with a left corner", -1, -ONE / 100, ONE / 2, false, false, FAST, true},
        {"across the middle on a straight", 0, ONE / 200, ONE / 2, false, false, FAST, true},
        {"staying on a side on a straight", 0, ONE / 2, ONE / 2, false, false, FAST, false},
        {"a spin-out", 1, -ONE / 4, 0, false, true, FAST, true},
        {"below 3.75", 1, -ONE / 4, 0, false, false, S::DRIFT_MIN_SPEED_F - 1, true},
        // Ended once: a second end would reopen a closing display from the ended state.
        {"turned with it below 3.75", 1, ONE / 100, -ONE / 2, false, false, S::DRIFT_MIN_SPEED_F - 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Nodes 5, 12 and 22 lie inside the straight, a right corner and the left corner.
        placeAt(scene, node(scene, c.cornerSign == 0 ? 5 : c.cornerSign > 0 ? 12 : 22) + ONE / 2);
        player(scene).setSpeedF(c.speedF);
        player(scene).unsetFlags(TrackObject::FLAG_CANNED_COLLISION);
        // Clears the spin-out a former case may have left on the shared player, which would
        // otherwise end the next drift too.
        player(scene).setCollisionAnim(-1);
        if (c.spinning) {
            player(scene).setFlags(TrackObject::FLAG_CANNED_COLLISION);
            player(scene).setCollisionAnim(TrackObject::CANIM_SPIN_OUT_A);
        }
        // The start records the tilt as its starting steering, so it runs with a tilt of 0 and the
        // case's tilt comes only afterwards.
        P::tilt(scene) = 0;
        scene.startDriftMiniGame();
        P::tilt(scene) = c.tilt;
        P::needle(scene) = c.oldNeedle;
        // The needle step goes by this stored flag and does not work it out from the place, so
        // cases at the same spot can differ in it alone.
        P::cornerChangeNear(scene) = c.near;
        scene.updateDriftMiniGameNeedle(16);
        // These drifts are too short to have a display, so an ended one goes straight to none.
        EXPECT_EQ(P::state(scene), c.ends ? S::DRIFT_NONE : S::DRIFT_RUNNING);
        scene.cancelDriftMiniGame();
        P::state(scene) = S::DRIFT_NONE;
    }
}

TEST_F(DriftTest, TheWobbleDisturbsTheNeedleWithinAThirdAndGrowsOverTheFirstTenSeconds) {
    FadeScene& scene = sectionTrack();
    placeAt(scene, node(scene, 12) + ONE / 2);
    struct Case {
        int time, moveF;
    };
    // A full wobble of 0.3 moves the needle Fmul(Fmul(-72089, 0.3), 16 << 6) in 16 ms.
    const Case cases[] = {{0, 0}, {5000, -169}, {10000, -338}, {20000, -338}};
    // 0.3 x -72089 is about -21626 per 1024 ms, and 16 << 6 is 1/64 in fixed point, giving -338.
    // The wobble grows with the drift's time, so 5000 ms gives half of that, -169, and from 10000
    // ms on it stays at the full -338.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        P::tilt(scene) = 0;
        scene.startDriftMiniGame();
        // Pins the filter at the full wobble, so the drift's time is the only thing that differs
        // between the cases.
        P::wobble(scene).setSteadyState(static_cast<float>(S::DRIFT_WOBBLE_MAX_F));
        P::time(scene) = c.time;
        P::needle(scene) = -ONE / 2;
        scene.updateDriftMiniGameNeedle(16);
        EXPECT_EQ(P::needle(scene), -ONE / 2 + c.moveF);
        scene.cancelDriftMiniGame();
    }

    // A drift starts without wobble; a new one comes every second, never past 0.3.
    engine().seedRandom(3);
    scene.startDriftMiniGame();
    float largest = 0.0f;
    for (int t = 16; t <= 10000; t += 16) {
        // Held at half way, the needle neither reaches the limit, which would spin the car out
        // after 700 ms, nor crosses to the corner's side, so the drift can last all ten seconds.
        P::needle(scene) = -ONE / 2;
        scene.updateDriftMiniGame(16);
        const float w = P::wobble(scene).getFilteredValue();
        if (t <= S::DRIFT_WOBBLE_PERIOD) {
            EXPECT_EQ(w, 0.0f) << t;
        }
        largest = std::max(largest, std::abs(w));
    }
    EXPECT_GT(largest, 0.0f);
    EXPECT_LE(largest, static_cast<float>(S::DRIFT_WOBBLE_MAX_F));
    EXPECT_NE(P::state(scene), S::DRIFT_NONE) << "the drift ran all along";
}

TEST_F(DriftTest, ANeedleHeldAtItsLimitOver700MsSpinsTheCarOutWithoutPay) {
    struct Case {
        int cornerSign, needle;
        std::vector<int> steps;
        bool cancelled;
        int anim;
    };
    // The count must pass 700: a single step of 700 holds, and 700 + 1 or 350 + 351 spins the car
    // out. The corner's side chooses the animation. A needle beyond the limit is put back to it
    // and still counts, while one unit short of it never starts the count.
    const Case cases[] = {{1, -ONE, {700}, false, -1},
                          {1, -ONE, {700, 1}, true, TrackObject::CANIM_SPIN_OUT_B},
                          {-1, ONE, {350, 351}, true, TrackObject::CANIM_SPIN_OUT_A},
                          {1, -ONE - 5, {700}, false, -1},
                          {1, -ONE + 1, {700, 700}, false, -1}};  // short of the limit: no count
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "needle " << c.needle << " steps " << c.steps.size());
        FadeScene& scene = sectionTrack();
        placeAt(scene, node(scene, c.cornerSign > 0 ? 12 : 22) + ONE / 2);
        TrackObject& car = player(scene);
        car.setCollisionAnim(-1);
        P::tilt(scene) = 0;
        scene.startDriftMiniGame();
        // At 5000 ms and with 1000 points, a drift that ended normally would pay nitro, so an
        // empty gauge shows that the spin-out pays nothing.
        P::time(scene) = 5000;
        P::points(scene) = 1000 * ONE;
        P::gauge(scene) = 0;
        // Set only so that the crash reset has a boost to end.
        car.setFlags(TrackObject::FLAG_BOOSTING);
        for (int dt : c.steps) {
            // Writes the needle only while it is short of the limit, so that once there the drift
            // itself has to hold it. The case one unit short is written again at each step.
            if (P::state(scene) == S::DRIFT_RUNNING && std::abs(P::needle(scene)) < ONE)
                P::needle(scene) = c.needle;
            scene.updateDriftMiniGameNeedle(dt);
        }
        EXPECT_EQ(P::state(scene), c.cancelled ? S::DRIFT_NONE : S::DRIFT_RUNNING);
        EXPECT_EQ(car.getCollisionAnim(), c.anim);
        EXPECT_EQ(P::gauge(scene), 0) << "no nitro";
        if (c.cancelled) {
            EXPECT_EQ(P::needle(scene), 0);
            EXPECT_FALSE(car.isBoosting()) << "the crash reset ends the boost";
            EXPECT_TRUE(car.isAccelerating());
        } else if (std::abs(c.needle) >= ONE) {
            EXPECT_EQ(P::needle(scene), c.needle > 0 ? ONE : -ONE) << "held at the limit";
            EXPECT_EQ(P::limitTimer(scene), 700);
        } else {
            EXPECT_EQ(P::limitTimer(scene), 0);
        }
    }
}

// ---- the tilt from the worker

TEST_F(DriftTest, TiltReadingsFromAnotherThreadStartAndSteerADrift) {
    FadeScene& scene = sectionTrack();
    placeAt(scene, node(scene, 12) + ONE / 2);
    std::atomic<bool> stop{false};
    std::atomic<int> readings{0};
    // Stands in for the sensor's thread, writing the same hard tilt without pause while the drift
    // code reads it.
    std::thread worker([&] {
        while (!stop.load()) {
            scene.updateAccelerometerValues(true, -40.0f, -40.0f);
            readings.fetch_add(1);
            std::this_thread::yield();
        }
    });
    while (readings.load() == 0) std::this_thread::yield();
    // Runs only after the wait above has seen a first reading, since the roll would otherwise not
    // be in place yet.
    scene.updateDriftTriggering(16);
    // Kept in a variable and checked after the join: an ASSERT here could leave the test with the
    // thread still running, and destroying a joinable std::thread ends the program.
    const bool started = P::state(scene) == S::DRIFT_RUNNING;
    // The needle follows the tilt while the worker goes on writing it.
    for (int i = 0; i < 20 && started; ++i) scene.updateDriftMiniGame(16);
    stop = true;
    worker.join();
    EXPECT_TRUE(started) << "a roll of 40 degrees starts a drift";
    // The 20 steps make 320 ms, too short for the 700 ms limit or the display at 1500 ms, so a
    // drift that holds is still in its first state.
    EXPECT_EQ(P::state(scene), S::DRIFT_RUNNING) << "tilted against the corner, the drift holds";
}

}  // namespace
