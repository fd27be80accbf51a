// Road objects: police cars, attackers and the helicopter. A hostile idles or cruises until its
// target comes within range, then registers as a pursuer and alternates between tailing the
// target, ramming it and chasing it side by side; a wreck rests until the player has passed.
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "engine/loop/AppEngine.h"
#include "engine/tables/Event.h"
#include "framework/MathExt.h"
#include "track/NonUniformSpline.h"
#include "track/RaceScene.h"
#include "track/TrackObject.h"

namespace {

constexpr int COP_MAX_CRUISE_SPEED_F = 368640;  // 5.625, cruising hostiles brake above it
constexpr int COP_DOT_CYCLE = 200;              // ms, the police dot's blink cycle

constexpr int ONE = 1 << 16;
constexpr int SIDE_BY_SIDE_GAP_F = 52428;  // 0.8 beside the target
constexpr int WALL_F = TrackObject::DEFAULT_WALL_F;
// The target in ram range: from 3.0 behind to 0.4 ahead of this car, within 3.0 sideways.
constexpr int RAM_RANGE_BEHIND_F = -0x2FFFF;
constexpr int RAM_RANGE_AHEAD_F = 26213;
constexpr int RAM_RANGE_SIDE_F = 0x2FFFF;
// Tailing lasts from 500 ms (aggression 1.0) to 3000 ms (aggression 0) before a ram.
constexpr int TAIL_TIME_MIN_F = 500 << 16;
constexpr int TAIL_TIME_MAX_F = 3000 << 16;
// Pursuers ahead of the target closer than 0.5 sideways push apart.
constexpr int SPREAD_RANGE_F = 0x7FFF;
constexpr int SPREAD_WIDTH_F = ONE / 2;
constexpr int SPREAD_FACTOR_F = 4 << 16;
constexpr int CHASEDOWN_HOLD_SPEED_F = 3 << 16;
constexpr int CHASE_MIN_SPEED_F = 2 << 16;

// A tuning constant in single precision taken to 16.16, truncated.
constexpr int fixedOf(float value) {
    return static_cast<int>(value * 65536.0f);
}

// The track flag of a finish at a fixed distance (RaceScene::getTrackFlags).
constexpr int TRACK_POINT_TO_POINT = 2;

// A single-precision 16.16 value truncated to an int, held within the int range: the speeds
// come from car data, which may hold any value.
int truncated(float value) {
    if (value >= 2147483648.0f) return INT_MAX;
    if (value <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(value);
}

// A 16.16 value times a factor in single precision, truncated.
int scaled(float factor, int value) {
    return truncated(factor * static_cast<float>(value));
}

}  // namespace

void TrackObject::updateTypeAttacker(int dt) {
    if (m_objectType == TYPE_COP) updateSiren(dt);
    unsetFlags(FLAG_ATTACKER_LUNGE);
    // A hostile without a target cruises.
    if (!m_targetCar && m_state != STATE_CRUISE) stateTransition(STATE_CRUISE);
    switch (m_state) {
        case STATE_IDLE:
            if (getFlags(FLAG_POLICE_LIGHTS) &&
                AppEngine::getCanvas()->getCurrentEventType() != Event::TYPE_HOT_CAR) {
                m_targetSpeedF = COP_MAX_IDLE_SPEED_F;
            } else {
                m_speedF = 0;
            }
            checkAttack(dt);
            break;
        case STATE_CRUISE:
            if (m_speedF > COP_MAX_CRUISE_SPEED_F || getFlags(FLAG_PROXIMITY)) {
                unsetFlags(FLAG_ACCELERATING);
                setFlags(FLAG_BRAKING);
            } else if (m_speedF < COP_MAX_CRUISE_SPEED_F) {
                setFlags(FLAG_ACCELERATING);
                unsetFlags(FLAG_BRAKING);
            }
            checkAttack(dt);
            break;
        case STATE_CHASE:
            updateTargetChase(dt, true);
            updateTypeAttackerForward();
            if (getFlags(FLAG_PROXIMITY)) {
                const int avoid = updateAvoidance();
                if (m_swerveSide == 1) {
                    m_lateralTargetF = std::min(m_lateralTargetF, avoid);
                } else if (m_swerveSide == 2) {
                    m_lateralTargetF = std::max(m_lateralTargetF, avoid);
                }
            }
            if (m_decisionTimer <= 0) {
                m_decisionTimer = CHASE_DECISION_TIME;
                makeAttackDecision();
            }
            break;
        case STATE_DYING:
            if (m_objectType == TYPE_COP) deactivateSiren();
            if (!isAnimatingCollision()) stateTransition(STATE_DEAD);
            break;
        case STATE_DEAD:
            m_speedF = 0;
            // The wreck goes once it has rested long enough and the player is past it.
            if (m_stateTime >= WRECK_REMOVAL_TIME && distanceToPlayer() > 0) {
                destroy();
                return;
            }
            break;
        case STATE_TAIL:
            updateTargetChase(dt, false);
            updateTargetCarProximityTimer(dt);
            if (canAttackTargetCar()) stateTransition(STATE_RAM);
            break;
        case STATE_RAM:
            updateTargetChase(dt, false);
            if (isColliding()) stateTransition(STATE_TAIL);
            m_ramTime += dt;
            if (m_ramTime <= RAM_TIME) {
                if (m_targetCar) m_lateralTargetF = m_targetCar->m_lateralPosF;
            } else {
                makeAttackDecision();
            }
            break;
        default:
            return;
    }
    // The police dot's blink cycle on the mini map.
    m_copDotTime -= dt;
    if (m_copDotTime < 0) m_copDotTime = COP_DOT_CYCLE;
}

void TrackObject::checkAttack(int dt) {
    if (!activateAttacker()) return;
    if (m_objectType == TYPE_COP) activateSiren(dt);
    makeAttackDecision();
    if (getNotFlags(FLAG_IN_PURSUIT)) m_scene->startPursuit(this);
}

bool TrackObject::activateAttacker() {
    return m_targetCar && m_scene->inMainState() &&
           std::abs(getSplineDistanceTo(m_targetCar)) <= COP_CHECK_RANGE_F;
}

void TrackObject::makeAttackDecision() {
    // One hostile tails the target; any other rides beside it.
    stateTransition(m_scene->isOtherAttackerAttacking(m_targetCar, this) ? STATE_CHASE : STATE_TAIL);
}

void TrackObject::updateTargetCarProximityTimer(int dt) {
    bool inRange = false;
    if (m_targetCar) {
        const int along = getSplineDistanceTo(m_targetCar);
        inRange = along >= RAM_RANGE_BEHIND_F && along <= RAM_RANGE_AHEAD_F &&
                  std::abs(latDistanceToOther(m_targetCar)) <= RAM_RANGE_SIDE_F;
    }
    m_proximityTime = inRange ? m_proximityTime + dt : 0;
}

bool TrackObject::canAttackTargetCar() {
    const int tailTime = MathExt::minMaxFactorF(TAIL_TIME_MIN_F, TAIL_TIME_MAX_F, ONE - m_aggressionF) >> 16;
    return m_proximityTime >= tailTime;
}

int TrackObject::sideBySideLateral() const {
    const int tl = m_targetCar->m_lateralPosF;
    return tl > m_lateralPosF ? std::max(tl - SIDE_BY_SIDE_GAP_F, -WALL_F)
                              : std::min(tl + SIDE_BY_SIDE_GAP_F, WALL_F);
}

void TrackObject::updateTargetChase(int, bool aggressive) {
    if (!m_targetCar) return;
    const TrackObject& target = *m_targetCar;
    unsetFlags(FLAG_ACCELERATING | FLAG_BRAKING);
    const int ts = target.m_speedF;
    const int tt = target.getTopGearMaxSpeed();
    const float k = target.isBoosting() ? 0.5f : 1.0f;
    const int e = getSplineDistanceTo(m_targetCar);
    const int far = aggressive ? fixedOf(3.0f) : fixedOf(1.0f);
    const int near = aggressive ? fixedOf(1.5f) : fixedOf(0.2f);
    const int eventType = AppEngine::getCanvas()->getCurrentEventType();
    if (e < -far) {
        // The target has fallen behind.
        switch (eventType) {
            case Event::TYPE_SPRINT:
            case Event::TYPE_HOT_CAR:
                if (getCornerSpeedF() <= 0) {
                    m_targetSpeedF = 0;
                } else {
                    setFlags(FLAG_BRAKING);
                }
                break;
            case Event::TYPE_COP_TAKEOUT:
                m_targetSpeedF = static_cast<int>(static_cast<double>(ts) * 0.9 * k);
                break;
            case Event::TYPE_CHASEDOWN:
                m_targetSpeedF = CHASEDOWN_HOLD_SPEED_F;
                break;
            default:
                break;
        }
    } else if (e < -near) {
        // The target is slightly behind: wait for it.
        if (scaled(0.8f, ts) < getCornerSpeedF() && !target.isBoosting())
            m_targetSpeedF = std::max(0, truncated(k * 0.99f * static_cast<float>(ts)));
        if (eventType == Event::TYPE_COP_TAKEOUT) m_lateralTargetF = sideBySideLateral();
    } else {
        const int m = std::max(CHASE_MIN_SPEED_F, scaled(1.2f, ts));
        const int catchUp = truncated(k * (static_cast<float>(tt) * 1.5f));
        if (e < 0) {
            m_targetSpeedF = truncated(k * static_cast<float>(m));
            m_lateralTargetF = sideBySideLateral();
        } else if (e < 3 * ONE) {
            m_targetSpeedF = catchUp;
            if (scaled(1.2f, tt) < m_speedF) setFlags(FLAG_BRAKING);
            m_lateralTargetF = sideBySideLateral();
        } else if (e < 6 * ONE) {
            m_targetSpeedF = truncated(k * static_cast<float>(m));
        } else {
            m_targetSpeedF = catchUp;
        }
    }
    if (getFlags(FLAG_OFF_TRACK | FLAG_FAR_OFF_TRACK)) m_lateralTargetF = 0;
}

void TrackObject::updateTypeAttackerForward() {
    if (!m_targetCar) return;
    int spread = 0;
    if (getSplineDistanceTo(m_targetCar) < 0) {
        // Ahead of the target: move away from pursuers in the same lane.
        const midp::array<TrackObject*> pursuers = m_scene->getPursuers();
        for (int i = 0; i < pursuers.length; ++i) {
            const TrackObject* other = pursuers[i];
            if (!other || other == this) continue;
            const int d = latDistanceToOther(other);
            if (std::abs(d) > SPREAD_RANGE_F) continue;
            const int push = SPREAD_WIDTH_F - std::abs(d);
            spread += d < 0 ? push : -push;
        }
    }
    m_lateralTargetF = m_targetCar->m_lateralPosF + MathExt::Fmul(SPREAD_FACTOR_F, spread);
}

void TrackObject::copDied() {
    if (getFlags(FLAG_IN_PURSUIT)) m_scene->stopPursuit(this);
    unsetFlags(FLAG_IN_PURSUIT);
    m_scene->signalCopDied(this);
    setFlags(FLAG_CRASHING);
}

void TrackObject::updateChopper() {
    if (!m_playerCar) return;
    const long long ahead = static_cast<long long>(m_playerCar->getSplineDistance()) + CHOPPER_LEAD_F;
    // A point-to-point track has no lap to go round: near the finish it waits over the finish.
    const int end = m_spline->getMaxDistance();
    const bool stops = (m_scene->getTrackFlags() & TRACK_POINT_TO_POINT) != 0 && ahead > end;
    setSplineDistance(stops ? end : static_cast<int>(ahead));
}
