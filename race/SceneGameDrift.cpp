// The drift mini-game: a hard tilt in or just before a corner hands the car to a needle the
// player holds between its limits; a drift that lasts pays its points and fills the nitro gauge.
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "engine/loop/AppEngine.h"
#include "framework/AnimPlayerQuad.h"
#include "framework/MathExt.h"
#include "framework/QuadEffectManager.h"
#include "framework/SignalFilter.h"
#include "race/SceneGame.h"
#include "track/NonUniformSpline.h"
#include "track/TrackObject.h"

namespace {

// A drift starts past this instant roll (degrees), at this speed (3.75) or more, in a corner
// or on a straight with a corner starting closer than DRIFT_CORNER_AHEAD_F; tries are this
// far apart (ms).
constexpr float DRIFT_TRIGGER_ROLL = 23.0f;
constexpr int DRIFT_CORNER_AHEAD_F = 4 << 16;
constexpr int DRIFT_TRIGGER_COOLDOWN = 400;
// A drift pays and shows its score once it has run longer than this (ms).
constexpr int DRIFT_MIN_TIME = 1500;
// The needle: 1.1 per second per unit of tilt, a new wobble (up to +-0.3) every second that
// grows to full strength over 10 s; below this rate (per ms) it counts as slow.
constexpr int DRIFT_MINIGAME_ACCEL_INPUT_SPEED = 72089;
constexpr int DRIFT_WOBBLE_FULL_TIME = 10000;
constexpr int DRIFT_NEEDLE_SLOW_RATE = 29;
// Held at either end longer than this (ms), the needle spins the car out.
constexpr int DRIFT_LIMIT_TIME = 700;
// Nitro paid for drift points: 20.0 for every 750.
constexpr int DRIFT_NITRO_UNITS = 20;
constexpr int DRIFT_NITRO_POINTS = 750;
// The score display shows on the message strip, placed at (0, 100) and slid in and out by its
// own animation.
constexpr int DRIFT_DISPLAY_Y = 100;
constexpr int DRIFT_DISPLAY_ANCHOR = 18;  // centred both ways

constexpr int ONE = 1 << 16;

// From a to b going forward along a track of the given length.
int distanceAhead(int from, int to, int length) {
    int d = to - from;
    if (d < 0) d += length;
    return d;
}

// The corner ratings o and c differ in kind: one is straight and the other not, or they turn
// opposite ways.
bool ratingChanges(int c, int o) {
    return (c == 0) != (o == 0) || (c > 0 && o < 0) || (c < 0 && o > 0);
}

}  // namespace

// ---- the track around the player

bool SceneGame::findDriftSections(DriftSections& out) const {
    const NonUniformSpline* spline = m_trackSpline;
    const TrackObject* car = m_playerCar;
    if (!spline || !car) return false;
    const int count = spline->getNodeCount();
    const int length = spline->getMaxDistance();
    if (count < 2 || length <= 0 || spline->getNumSections() <= 0) return false;

    const int distance = spline->normaliseDistance(car->getSplineDistance());
    const int n = spline->getNodeAtDistance(distance);
    const int section = spline->getSectionAtNode(n);
    out = DriftSections{};
    out.rating = spline->getNodeCornerRating(n);

    // The first node ahead in another section starts the next one.
    for (int i = 1; i < count; ++i) {
        const int node = (n + i) % count;
        if (spline->getSectionAtNode(node) == section) continue;
        out.hasNext = true;
        out.nextRating = spline->getNodeCornerRating(node);
        out.nextAheadF = distanceAhead(distance, spline->getDistanceAtNode(node), length);
        break;
    }
    // The first node behind in another section ends the previous one; the node after it starts
    // the current section.
    for (int i = 1; i < count; ++i) {
        const int node = (n - i + count) % count;
        if (spline->getSectionAtNode(node) == section) continue;
        out.hasPrevious = true;
        out.previousRating = spline->getNodeCornerRating(node);
        out.sectionBehindF = distanceAhead(spline->getDistanceAtNode((node + 1) % count), distance, length);
        break;
    }
    return true;
}

bool SceneGame::isCornerChangeNear() const {
    DriftSections s;
    if (!findDriftSections(s)) return false;
    if (s.hasNext && s.nextAheadF <= DRIFT_CORNER_CHANGE_NEAR_F) return ratingChanges(s.rating, s.nextRating);
    if (s.hasPrevious && s.sectionBehindF <= DRIFT_CORNER_CHANGE_NEAR_F)
        return ratingChanges(s.rating, s.previousRating);
    return false;
}

// ---- starting

void SceneGame::updateDriftTriggering(int dt) {
    if (m_driftTriggerCooldown > 0) m_driftTriggerCooldown -= dt;
    const float roll = m_instantRoll.load(std::memory_order_relaxed);
    if (!(std::abs(roll) > DRIFT_TRIGGER_ROLL) || m_driftTriggerCooldown > 0 || m_focusActive) return;
    m_driftTriggerCooldown = DRIFT_TRIGGER_COOLDOWN;

    DriftSections s;
    if (!findDriftSections(s)) return;
    if (m_driftMiniGameState != DRIFT_NONE) return;
    // On a straight only when a corner starts just ahead.
    if (s.rating == 0 && !(s.hasNext && s.nextRating != 0 && s.nextAheadF < DRIFT_CORNER_AHEAD_F)) return;
    if (m_playerCar->getSpeedF() < DRIFT_MIN_SPEED_F) return;
    startDriftMiniGame();
}

void SceneGame::startDriftMiniGame() {
    m_driftMiniGameState = DRIFT_RUNNING;
    m_driftStartSteeringF = std::clamp(m_tiltTargetF.load(std::memory_order_relaxed),
                                       -DRIFT_START_STEERING_MAX_F, DRIFT_START_STEERING_MAX_F);
    m_driftNeedleF = 0;
    m_driftTime = 0;
    m_driftWobbleTimer = 0;
    m_driftLimitTimer = 0;
    m_driftPointsF = 0;
    m_driftCornerChangeNear = false;
    if (m_playerCar) m_playerCar->setAccelerating(false);
    m_steeringF = 0;
    m_tiltSideBits.store(0, std::memory_order_relaxed);
    if (m_driftMiniGameFilter) m_driftMiniGameFilter->setSteadyState(0.0f);
}

// ---- each driving step

void SceneGame::updateDriftMiniGame(int dt) {
    const bool running = isDriftMiniGameActive();
    if (m_driftBlendFilter) {
        if (running) {
            m_driftBlendFilter->setSteadyState(1.0f);
        } else {
            m_driftBlendFilter->setTargetValue(0.0f);
        }
    }
    if (!running && m_driftTimer > 0) m_driftTimer -= dt;
    if (m_driftBlendFilter) m_driftBlendFilter->update(dt);

    if (!running) {
        if (m_driftMiniGameState == DRIFT_DISPLAY_CLOSING) {
            quads().updateAnim(DRIFT_DISPLAY_ANIM, dt);
            if (!quads().isAnimPlaying(DRIFT_DISPLAY_ANIM)) {
                m_driftMiniGameState = DRIFT_NONE;
                quads().setMeshVisible(DRIFT_DISPLAY_MESH, false);
            }
        }
        return;
    }

    m_driftTime += dt;
    m_driftWobbleTimer += dt;
    if (m_driftWobbleTimer > DRIFT_WOBBLE_PERIOD) {
        m_driftWobbleTimer -= DRIFT_WOBBLE_PERIOD;
        const int wobble = m_engine->rand(-DRIFT_WOBBLE_MAX_F, DRIFT_WOBBLE_MAX_F);
        if (m_driftMiniGameFilter) m_driftMiniGameFilter->setTargetValue(static_cast<float>(wobble));
    }
    if (m_driftMiniGameFilter) m_driftMiniGameFilter->update(dt);

    m_driftCornerChangeNear = isCornerChangeNear();

    // 312.5 points a second at full needle, with the square of the needle; a drift held for
    // minutes stops counting at the largest value rather than wrapping.
    const int needle = std::abs(m_driftNeedleF);
    const long long points = static_cast<long long>(m_driftPointsF) +
                             10LL * MathExt::Fmul(dt << 11, MathExt::Fmul(needle, needle));
    m_driftPointsF = static_cast<int>(std::clamp(points, 0LL, static_cast<long long>(INT_MAX)));

    if (m_driftMiniGameState == DRIFT_RUNNING && m_driftTime >= DRIFT_MIN_TIME) {
        // The score display comes after 1500 ms (a drift pays once it has run longer than that).
        // A message on screen keeps it back; the queue slides it in once the message leaves.
        if (isShownMessageOnScreen()) {
            m_driftMiniGameState = DRIFT_WAITING_FOR_MESSAGE;
        } else {
            startDriftMiniGameDisplaySlide();
        }
    }

    updateDriftMiniGameNeedle(dt);

    if (m_driftMiniGameState == DRIFT_DISPLAY_SLIDING_IN) {
        quads().updateAnim(DRIFT_DISPLAY_ANIM, dt);
        if (!quads().isAnimPlaying(DRIFT_DISPLAY_ANIM)) m_driftMiniGameState = DRIFT_DISPLAY_SHOWN;
    }
}

void SceneGame::updateDriftMiniGameNeedle(int dt) {
    TrackObject* car = m_playerCar;
    if (!car) return;

    // The wobble grows to full strength over the first seconds of the drift.
    const float wobble = m_driftMiniGameFilter ? m_driftMiniGameFilter->getFilteredValue() : 0.0f;
    const int w =
        static_cast<int>(wobble * static_cast<float>(std::min(m_driftTime, DRIFT_WOBBLE_FULL_TIME)) /
                         static_cast<float>(DRIFT_WOBBLE_FULL_TIME));

    // Tilting further into the drift than at its start pushes the needle the other way.
    const int old = m_driftNeedleF;
    const int input = m_tiltTargetF.load(std::memory_order_relaxed) - m_driftStartSteeringF + w;
    m_driftNeedleF += MathExt::Fmul(MathExt::Fmul(-DRIFT_MINIGAME_ACCEL_INPUT_SPEED, input), dt << 6);
    const int rate = dt > 0 ? static_cast<int>(static_cast<double>(m_driftNeedleF - old) / dt) : 0;
    const bool slow = std::abs(rate) <= DRIFT_NEEDLE_SLOW_RATE;

    // A needle pointing with the corner, or crossing over on a straight, ends the drift, unless
    // the rating is about to change and the needle is on its way.
    const int k = car->getSplineCurvature();
    const bool withCorner = (k > 0 && m_driftNeedleF > 0) || (k < 0 && m_driftNeedleF < 0);
    const bool crossed = k == 0 && MathExt::Fmul(old, m_driftNeedleF) < 0;
    if ((withCorner || crossed) && !(m_driftCornerChangeNear && !slow)) {
        endDriftMiniGame();
        return;
    }
    if (car->isAnimatingRearSpinOutOrSlide() || car->getSpeedF() < DRIFT_MIN_SPEED_F) {
        endDriftMiniGame();
        return;
    }

    if (std::abs(m_driftNeedleF) < ONE) {
        m_driftLimitTimer = 0;
        return;
    }
    m_driftLimitTimer += dt;
    m_driftNeedleF = m_driftNeedleF > 0 ? ONE : -ONE;
    if (m_driftLimitTimer <= DRIFT_LIMIT_TIME) return;
    // Held at the limit too long: the car spins out to the needle's side and pays nothing.
    cancelDriftMiniGame();
    if (!car->isAnimatingCollision()) {
        car->playBumpAnim(m_driftNeedleF > 0 ? TrackObject::CANIM_SPIN_OUT_A : TrackObject::CANIM_SPIN_OUT_B,
                          0);
        resetEffectsForCrash();
    }
    m_driftNeedleF = 0;
}

// ---- ending

void SceneGame::endDriftMiniGame() {
    cancelDriftMiniGame();
    if (m_driftTime <= DRIFT_MIN_TIME) return;
    registerStylePoints(1);
    // 20.0 units for every 750 points, so that 750 points make the nitro usable.
    const long long nitro = static_cast<long long>(m_driftPointsF) * DRIFT_NITRO_UNITS / DRIFT_NITRO_POINTS;
    addAmountToNitroGauge(static_cast<int>(nitro));
}

void SceneGame::cancelDriftMiniGame() {
    // Every contact of the player cancels too: only a drift that was running counts for the
    // tutorial's drift lesson.
    const bool ended = isDriftMiniGameActive();
    if (m_playerCar) m_playerCar->setAccelerating(true);
    m_driftTimer = DRIFT_RECOVERY_TIME;
    // Without a drift there is no display to close: every bump of the player cancels, and
    // closing one that is not there would slide the message strip (the same quad) away.
    if (m_driftMiniGameState == DRIFT_RUNNING || m_driftMiniGameState == DRIFT_WAITING_FOR_MESSAGE) {
        m_driftMiniGameState = DRIFT_NONE;
    } else if (m_driftMiniGameState != DRIFT_NONE) {
        // The display closes: back from where its slide got to, or out from shown.
        if (m_driftMiniGameState == DRIFT_DISPLAY_SLIDING_IN) {
            quads().playAnimTo(DRIFT_DISPLAY_ANIM, 0);
        } else {
            quads().playAnimAcross(DRIFT_DISPLAY_ANIM, QuadEffectManager::QUAD_PLAY_RESTART, 1, 2);
        }
        m_driftMiniGameState = DRIFT_DISPLAY_CLOSING;
    }
    if (ended && m_eventType == Event::TYPE_TUTORIAL && m_tutorialStep.load() == TUTORIAL_STEP_DRIFT)
        m_tutorialGoalBits.fetch_or(TUTORIAL_GOAL_DRIFT);
}

int SceneGame::countedDriftScore() const {
    long long score = driftScore();
    if (driftRuns() && m_driftTime > DRIFT_MIN_TIME && m_eventType != Event::TYPE_TUTORIAL)
        score += m_driftPointsF >> 16;
    return static_cast<int>(std::min(score, static_cast<long long>(INT_MAX)));
}

void SceneGame::renderDriftGauge() {
    QuadEffectManager& q = quads();
    q.setGroupVisible(QUAD_GROUP_DRIFT_GAUGE, driftRuns());
    if (!driftRuns()) return;
    const int needle = std::clamp(m_driftNeedleF, -ONE, ONE);
    if (AnimPlayerQuad* player = q.getAnim(DRIFT_NEEDLE_ANIM)) player->snapToTime((needle + ONE) >> 1);
}

void SceneGame::startDriftMiniGameDisplaySlide() {
    m_driftMiniGameState = DRIFT_DISPLAY_SLIDING_IN;
    QuadEffectManager& q = quads();
    q.setMeshPosition(DRIFT_DISPLAY_MESH, 0, DRIFT_DISPLAY_Y << 16, DRIFT_DISPLAY_ANCHOR);
    q.setMeshVisible(DRIFT_DISPLAY_MESH, true);
    q.playAnimAcross(DRIFT_DISPLAY_ANIM, QuadEffectManager::QUAD_PLAY_RESTART, 0, 1);
    if (m_eventType == Event::TYPE_TUTORIAL) q.setMeshVisible(DRIFT_DISPLAY_MESH, false);
}
