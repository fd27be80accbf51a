// The tutorial's steps and its message strip.
#include <algorithm>

#include "engine/loop/AppEngine.h"
#include "framework/AnimPlayerQuad.h"
#include "framework/AnimationManager.h"
#include "framework/MathExt.h"
#include "framework/QuadEffectManager.h"
#include "race/SceneGame.h"
#include "runtime/lcdui/Graphics.h"
#include "track/NonUniformSpline.h"
#include "track/TrackObject.h"

namespace {

// The step timer (ms): the steps that only show words (2, 7 and 11), the traffic step, and
// the wait after a goal.
constexpr int TUTORIAL_READING_TIME = 4000;
constexpr int TUTORIAL_TRAFFIC_TIME = 10000;
// The strip: slides at 70 px/s, twice that into the Chronoslip lesson's words (in) and out
// of the Chronoslip step (out); at least 35 px high, its lines in font 1 plus 8 px, wrapped
// 8 px narrower than the screen and centred.
constexpr int TUTORIAL_MESSAGE_SPEED_F = 70 << 16;
constexpr int TUTORIAL_MESSAGE_FAST_SPEED_F = 140 << 16;
constexpr int TUTORIAL_MESSAGE_MIN_HEIGHT = 35;
constexpr int TUTORIAL_MESSAGE_PADDING = 8;
constexpr int TUTORIAL_MESSAGE_FONT = 1;
constexpr int TUTORIAL_MESSAGE_CHUNK = 0;
constexpr int TUTORIAL_MESSAGE_ANCHOR = 18;  // centred both ways

// The instruction each step shows on entering (none in the first).
constexpr int STEP_MESSAGES[] = {-1, -1, 409, 410, 411, 412, 413, 414, 415, 417, 418, 419};
// STEP_MESSAGES is indexed directly by step number, so the table needs an entry for each step up
// to this one.
constexpr int LAST_STEP = SceneGame::TUTORIAL_STEP_DONE;

}  // namespace

// ---- the steps

void SceneGame::tutorialStateTransition(int step) {
    // A step outside the range changes nothing, which also keeps the table lookup below in bounds.
    if (step < TUTORIAL_STEP_START || step > LAST_STEP) return;
    // This has to be cleared on every change of step. Tilt, Drift and Nitro set no timer on entry
    // and normally start with it already below zero, so a flag left over from the previous step
    // would end them on their first update.
    m_tutorialGoalReached = false;
    if (STEP_MESSAGES[step] != -1) setTutorialMessage(STEP_MESSAGES[step]);
    QuadEffectManager& q = quads();
    switch (step) {
        case TUTORIAL_STEP_WELCOME:
            m_nitroGaugeF = BOOST_GAUGE_MAX_F;
            m_tutorialStepTimer = TUTORIAL_READING_TIME;
            break;
        case TUTORIAL_STEP_BRAKE:
        case TUTORIAL_STEP_NITRO:
            m_nitroGaugeF = BOOST_GAUGE_MAX_F;
            break;
        case TUTORIAL_STEP_TRAFFIC:
            // The hand lets its loop run out, hidden.
            q.playAnim(QUAD_ANIM_TUTORIAL_HAND, 0);
            for (int mesh : TUTORIAL_HAND_MESHES) q.setMeshVisible(mesh, false);
            m_trafficSuppression = TUTORIAL_TRAFFIC_LANES_ONLY;
            m_tutorialStepTimer = TUTORIAL_TRAFFIC_TIME;
            break;
        case TUTORIAL_STEP_CHRONOSLIP:
            m_trafficSuppression = TRAFFIC_SUPPRESS_ALL;
            break;
        case TUTORIAL_STEP_SLOW_TIME:
        case TUTORIAL_STEP_DONE:
            m_tutorialStepTimer = TUTORIAL_READING_TIME;
            break;
        case TUTORIAL_STEP_SLIPSTREAM:
            m_tutorialRival = createTutorialRival();
            break;
        default:
            break;
    }
    // The number changes last, once the step's message, timer and rival are in place.
    m_tutorialStep.store(step);
}

// Puts the event's first opponent car in the player's lateral position, TUTORIAL_ENEMY_SPAWN_DIST
// lower in spline distance. That subtraction can fall below zero near the start of the spline,
// hence the normalising. Returns null without a player car, a spline, a current event or any
// opponent in it, so users of m_tutorialRival must test it.
TrackObject* SceneGame::createTutorialRival() {
    if (!m_playerCar || !m_trackSpline || m_engine->getCurrentEventType() == -1) return nullptr;
    const midp::array<int>& cars = m_engine->getCurrentEvent().m_opponentCars;
    if (cars.length == 0) return nullptr;
    const int distance =
        m_trackSpline->normaliseDistance(m_playerCar->getSplineDistance() - TUTORIAL_ENEMY_SPAWN_DIST);
    return createObject(TrackObject::TYPE_TUTORIAL_ENEMY, cars[0], distance, m_playerCar->getLateralPosF());
}

void SceneGame::tutorialGoalReached() {
    // Only the first call in a step counts. The goal bits are tested on every update, and without
    // this return a bit that stayed set would restart the wait each time, so it would never run
    // out.
    if (m_tutorialGoalReached) return;
    switch (m_tutorialStep.load()) {
        case TUTORIAL_STEP_TILT:
        case TUTORIAL_STEP_CHRONOSLIP:
        case TUTORIAL_STEP_DRIFT:
        case TUTORIAL_STEP_NITRO:
            m_tutorialStepTimer = TUTORIAL_GOAL_WAIT;
            break;
        case TUTORIAL_STEP_SLIPSTREAM:
            // The rival's slot may have been freed (and taken by another car) since it was made.
            if (m_tutorialRival && m_tutorialRival->getObjectType() == TrackObject::TYPE_TUTORIAL_ENEMY)
                m_tutorialRival->startDying();
            break;
        default:
            break;
    }
    m_tutorialGoalReached = true;
}

void SceneGame::updateTutorial(int dt) {
    // The countdown stops once it is negative, and only a negative value means the time is up.
    // With 4000 ms and updates of 40 ms, the 100th leaves 0, which is not yet up, and the 101st
    // leaves -40. It runs before the step is judged, and the strip moves last, so a message set by
    // a step starts moving in the same update.
    if (m_tutorialStepTimer >= 0) m_tutorialStepTimer -= dt;
    updateTutorialStep(dt);
    updateTutorialMessage(dt);
}

void SceneGame::updateTutorialStep(int dt) {
    // Loaded once, so the whole update judges the same set of bits.
    const int goals = m_tutorialGoalBits.load();
    // Read after a goal: the goal itself may restart the timer.
    const auto timeUp = [this] { return m_tutorialStepTimer < 0; };
    const auto goalWhen = [this](bool performed) {
        if (performed) tutorialGoalReached();
    };
    switch (m_tutorialStep.load()) {
        case TUTORIAL_STEP_START:
            if (timeUp()) {
                // Below the screen, ready to slide in with the first instruction.
                m_tutorialMessageTopF = (getTutorialMessageHeight() + m_engine->getHeight()) << 16;
                m_tutorialMessageState = TUTORIAL_MESSAGE_SLIDING_IN;
                tutorialStateTransition(TUTORIAL_STEP_WELCOME);
            }
            break;
        case TUTORIAL_STEP_WELCOME:
            if (timeUp()) tutorialStateTransition(TUTORIAL_STEP_BRAKE);
            break;
        case TUTORIAL_STEP_BRAKE:
            // Braking counts only once the instruction has come to rest, so a player already on
            // the brake cannot skip it. This step moves on at once, without the goal flag or its
            // wait.
            if (m_playerCar && m_playerCar->isBraking() && (goals & TUTORIAL_GOAL_BRAKE_HELD) != 0 &&
                m_tutorialMessageState == TUTORIAL_MESSAGE_SHOWN)
                tutorialStateTransition(TUTORIAL_STEP_TILT);
            break;
        case TUTORIAL_STEP_TILT: {
            constexpr int both = TUTORIAL_GOAL_TILT_NEGATIVE | TUTORIAL_GOAL_TILT_POSITIVE;
            // Both directions are needed, so the bits are compared with the whole mask; a nonzero
            // test would accept one tilt alone.
            goalWhen((goals & both) == both);
            QuadEffectManager& q = quads();
            const AnimPlayerQuad* hand = q.getAnim(QUAD_ANIM_TUTORIAL_HAND);
            // The hand waits for the strip to settle. Testing m_playing keeps the animation from
            // being restarted on each update.
            if (m_tutorialMessageState == TUTORIAL_MESSAGE_SHOWN && hand && !hand->m_playing) {
                q.playAnim(QUAD_ANIM_TUTORIAL_HAND,
                           QuadEffectManager::QUAD_PLAY_LOOP | QuadEffectManager::QUAD_PLAY_RESTART);
                for (int mesh : TUTORIAL_HAND_MESHES) q.setMeshVisible(mesh, true);
            }
            q.updateAnim(QUAD_ANIM_TUTORIAL_HAND, dt);
            if (m_tutorialGoalReached && timeUp()) tutorialStateTransition(TUTORIAL_STEP_TRAFFIC);
            break;
        }
        case TUTORIAL_STEP_TRAFFIC:
            // After its time the traffic stops coming; the step waits for the last car to go.
            if (timeUp()) {
                if ((m_trafficSuppression & 1) == 0) m_trafficSuppression = TRAFFIC_SUPPRESS_ALL;
                // The next step begins only when no civilian car is left, however long that takes
                // after the timer.
                if (m_civCount == 0) tutorialStateTransition(TUTORIAL_STEP_CHRONOSLIP);
            }
            break;
        case TUTORIAL_STEP_CHRONOSLIP:
            goalWhen((goals & TUTORIAL_GOAL_CHRONOSLIP) != 0);
            if (m_tutorialGoalReached && timeUp()) tutorialStateTransition(TUTORIAL_STEP_SLOW_TIME);
            break;
        case TUTORIAL_STEP_SLOW_TIME:
            if (timeUp()) tutorialStateTransition(TUTORIAL_STEP_DRIFT);
            break;
        case TUTORIAL_STEP_DRIFT:
            goalWhen((goals & TUTORIAL_GOAL_DRIFT) != 0);
            if (m_tutorialGoalReached && timeUp()) tutorialStateTransition(TUTORIAL_STEP_SLIPSTREAM);
            break;
        case TUTORIAL_STEP_SLIPSTREAM:
            if ((goals & TUTORIAL_GOAL_SLIPSTREAM) != 0) {
                // This must come before the transition, because it acts on the current step: here
                // it sends the rival away. Called afterwards, it would mark the Nitro goal as
                // reached.
                tutorialGoalReached();
                tutorialStateTransition(TUTORIAL_STEP_NITRO);
            }
            break;
        case TUTORIAL_STEP_NITRO:
            goalWhen((goals & TUTORIAL_GOAL_NITRO) != 0);
            if (m_tutorialGoalReached && timeUp()) tutorialStateTransition(TUTORIAL_STEP_DONE);
            break;
        case TUTORIAL_STEP_DONE:
            // The strip leaves; once it is off the screen the tutorial is won.
            if (timeUp()) m_tutorialMessageState = TUTORIAL_MESSAGE_SLIDING_OUT;
            // The previous instruction also slides out during this step, but in STATE_MAIN its
            // arrival at the bottom switches the strip to sliding in within the same update, so it
            // does not end the race. Only the last text, with nothing queued behind it, is still
            // sliding out when this test sees it off the screen.
            if (m_tutorialMessageState == TUTORIAL_MESSAGE_SLIDING_OUT &&
                m_tutorialMessageTopF >= m_engine->getHeight() << 16) {
                m_raceResult = RESULT_WON;
                endState();
            }
            break;
        default:
            break;
    }
}

// ---- the message strip

int SceneGame::getTutorialMessageHeight() {
    // Follows the text wrapped at the moment, so it changes when a new message is wrapped. With 14
    // px lines, three lines give 3 * 14 + 8 = 50, while one gives 22 and is raised to 35.
    const int lines = m_engine->getNumWrappedLinesChunk(TUTORIAL_MESSAGE_CHUNK);
    return std::max(TUTORIAL_MESSAGE_MIN_HEIGHT,
                    lines * m_engine->getLineHeight(TUTORIAL_MESSAGE_FONT) + TUTORIAL_MESSAGE_PADDING);
}

// Holds one message in waiting; a later call replaces it. An empty strip takes the text at once.
// Otherwise the old text slides out first, even if it was still coming in, and
// updateTutorialMessage swaps them at the bottom of the screen.
void SceneGame::setTutorialMessage(int textId) {
    m_tutorialNextMessage = textId;
    if (m_tutorialMessage == -1) {
        wrapNextTutorialMessage();
    } else {
        m_tutorialMessageState = TUTORIAL_MESSAGE_SLIDING_OUT;
    }
}

void SceneGame::wrapNextTutorialMessage() {
    // There is a single chunk, so wrapping overwrites the text being drawn. The top is not moved
    // here: the strip slides in from wherever it stands.
    m_engine->wrapStringChunk(TUTORIAL_MESSAGE_CHUNK, m_tutorialNextMessage, TUTORIAL_MESSAGE_FONT,
                              m_engine->getWidth() - TUTORIAL_MESSAGE_PADDING);
    m_tutorialMessage = m_tutorialNextMessage;
    m_tutorialNextMessage = -1;
    m_tutorialMessageState = TUTORIAL_MESSAGE_SLIDING_IN;
}

void SceneGame::updateTutorialMessage(int dt) {
    // An empty strip stays where it is (the Chronoslip gauge above it with it).
    if (m_tutorialMessage == -1) return;
    const int step = m_tutorialStep.load();
    const int screenF = m_engine->getHeight() << 16;
    // At rest the strip touches the bottom edge: a 50 px strip on a 320 px screen has its top at
    // 270.
    const int shownTopF = screenF - (getTutorialMessageHeight() << 16);
    switch (m_tutorialMessageState) {
        case TUTORIAL_MESSAGE_SLIDING_IN: {
            const int speed =
                step == TUTORIAL_STEP_SLOW_TIME ? TUTORIAL_MESSAGE_FAST_SPEED_F : TUTORIAL_MESSAGE_SPEED_F;
            // Shifting by 6 turns milliseconds into approximate 16.16 seconds (64 per ms for
            // 65.536). An update of 50 ms gives 3200, about 0.049 s, or 3.4 px at 70 px/s.
            m_tutorialMessageTopF -= MathExt::Fmul(speed, dt << 6);
            // A long update can overshoot, so the top is clamped. The Brake and Tilt steps wait
            // for the SHOWN state set here.
            if (m_tutorialMessageTopF <= shownTopF) {
                m_tutorialMessageTopF = shownTopF;
                m_tutorialMessageState = TUTORIAL_MESSAGE_SHOWN;
            }
            break;
        }
        case TUTORIAL_MESSAGE_SLIDING_OUT: {
            // The step has normally advanced by the time its predecessor's text leaves, so the
            // fast speed applies to the Traffic text making way for the Chronoslip one.
            const int speed =
                step == TUTORIAL_STEP_CHRONOSLIP ? TUTORIAL_MESSAGE_FAST_SPEED_F : TUTORIAL_MESSAGE_SPEED_F;
            m_tutorialMessageTopF += MathExt::Fmul(speed, dt << 6);
            if (m_tutorialMessageTopF >= screenF) {
                m_tutorialMessageTopF = screenF;
                // With nothing queued, the strip stays in the sliding-out state at the screen's
                // edge, which the last step looks for. Outside STATE_MAIN the swap is put off and
                // tried again on each update.
                if (m_tutorialNextMessage != -1 && m_state == STATE_MAIN) wrapNextTutorialMessage();
            }
            break;
        }
        default:
            break;
    }
}

void SceneGame::renderTutorialMessage(midp::Graphics* g) {
    const int w = m_engine->getWidth();
    const int h = getTutorialMessageHeight();
    // Drops the 16.16 fraction to a whole pixel. The text is anchored at the middle of the
    // rectangle, so both move together.
    const int top = m_tutorialMessageTopF >> 16;
    AnimationManager::setColor(g, 0);
    g->fillRect(0, top, w, h);
    m_engine->drawWrappedStringChunk(TUTORIAL_MESSAGE_CHUNK, g, TUTORIAL_MESSAGE_FONT, w / 2, top + h / 2,
                                     TUTORIAL_MESSAGE_ANCHOR);
}
