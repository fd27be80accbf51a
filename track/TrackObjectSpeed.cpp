// Road objects: the speed of every car (player input or AI target) and its automatic gears.
#include <algorithm>
#include <cstdlib>

#include "engine/loop/AppEngine.h"
#include "engine/tables/Event.h"
#include "framework/MathExt.h"
#include "media/MediaManager.h"
#include "track/RaceScene.h"
#include "track/TrackObject.h"

namespace {

// Speed and gears.
constexpr int DEFAULT_BOOST_ACCEL_MULTIPLIER_F = 3 << 16;
constexpr int DEFAULT_BOOST_SPEED_MULTIPLIER_F = 72089;  // 1.1
constexpr int DEFAULT_SSTREAM_ACCEL_MULTIPLIER_F = 3 << 16;
constexpr int DEFAULT_SSTREAM_SPEED_MULTIPLIER_F = 78643;  // 1.2
constexpr int DEFAULT_OFFTRACK_BRAKING_F = 4 << 16;
constexpr int OFFTRACK_MIN_SPEED_AI_F = 5 << 16;
constexpr int DEFAULT_FAR_OFFTRACK_BRAKING_F = 5 << 16;
constexpr int AI_BOOST_FACTOR = 72089;  // 1.1
constexpr int AI_BOOST_FACTOR_ACCEL = 2 << 16;
constexpr int COLLISION_MIN_TARGET_F = 1 << 16;  // AI target speed just after a hit
constexpr int COLLISION_RECOVERY_TIME = 500;
constexpr int HOT_CAR_COP_RANGE_F = 163840;         // 2.5
constexpr int HOT_CAR_COP_ACCEL_F = 39321;          // 0.6
constexpr int HOT_CAR_COP_BRAKING_F = 19660;        // 0.3
constexpr int CORNER_DRAG_MIN_SPEED_F = 204800;     // 3.125
constexpr int NO_OFFROAD_SLOWING_ENVIRONMENT = 37;  // the environment resource
// The gear sounds' volume.
constexpr int SOUND_GEAR_VOLUME = 25;

int Fmul(int a, int b) {
    return MathExt::Fmul(a, b);
}
int Fdiv(int a, int b) {
    return MathExt::Fdiv(a, b);
}

constexpr int ONE = 1 << 16;

// Moves v toward 0 by step (at least 0) without crossing it.
int towardZero(int v, int step) {
    // A v of 0 takes the second branch and stays 0, so callers need no test for a standing car.
    return v > 0 ? std::max(v - step, 0) : std::min(v + step, 0);
}

// On one track environment off-road driving is not slowed.
bool offRoadSlows(AppEngine& engine) {
    return engine.getTrackEnvironmentResID() != NO_OFFROAD_SLOWING_ENVIRONMENT;
}

}  // namespace

// The three steps share m_speedF and their order counts: the speed moves first, updateGears then
// holds it at the gear limit or shifts on the new value, and the corner drag comes last, so the
// gears react to a loss in a bend only in the next frame. dt is in milliseconds; dt << 6 makes it
// 16.16 seconds at 1024 ms to the second, so 16 ms becomes 1024, or 0.0156.
void TrackObject::updateSpeed(int dt) {
    const int dtS = dt << 6;
    if (isPlayerCar()) {
        updateSpeedPlayer(dtS);
    } else {
        updateSpeedAI(dtS);
    }
    updateGears(dtS);
    updateCornerDrag(dtS);
}

// A boost raises both the acceleration and the cap m. Only in top gear can the speed stay above
// m_gearMaxSpeedF, since in a lower gear updateGears cuts it back to that limit until it shifts.
// With neither throttle nor brake the speed is kept, apart from the losses further down.
void TrackObject::updateSpeedPlayer(int dtS) {
    AppEngine& engine = *AppEngine::getCanvas();
    int a = m_accelerationF;
    int m = m_gearMaxSpeedF;
    if (isBoosting()) {
        if (m_scene->isDriftBoosting()) {
            a = Fmul(a, DEFAULT_BOOST_ACCEL_MULTIPLIER_F);
            m = Fmul(m, DEFAULT_BOOST_SPEED_MULTIPLIER_F);
        } else {
            const int nitro = engine.getCarNowRacingNitroExtra();
            a = Fmul(a, Fmul(DEFAULT_BOOST_ACCEL_MULTIPLIER_F, nitro));
            m = Fmul(m, Fmul(DEFAULT_BOOST_SPEED_MULTIPLIER_F, nitro));
        }
    } else if (m_scene->isSlipstreamBoosting()) {
        a = Fmul(a, DEFAULT_SSTREAM_ACCEL_MULTIPLIER_F);
        m = Fmul(m, DEFAULT_SSTREAM_SPEED_MULTIPLIER_F);
    }

    if (isBraking()) {
        // The value -1 marks that no braking is under way. The first braked frame starts from
        // m_brakingF, and the force then grows by m_brakingIncF a second until the brake is
        // released.
        if (m_currentBrakingF == -1) m_currentBrakingF = m_brakingF;
        m_currentBrakingF += Fmul(m_brakingIncF, dtS);
        m_speedF -= Fmul(m_currentBrakingF, dtS);
        if (m_speedF < BRAKING_BOOST_CREEP_F && isBoosting()) {
            m_speedF = BRAKING_BOOST_CREEP_F;  // braking on nitro keeps the car creeping
        } else if (m_speedF < 0) {
            m_speedF = 0;
        }
    } else if (isAccelerating() && m_speedF < m) {
        m_speedF = std::min(m_speedF + Fmul(a, dtS), m);
    }
    if (!isBraking()) m_currentBrakingF = -1;

    // The test against the minimum must stay: without it std::max would lift a slower car up to
    // the off-road minimum instead of leaving it alone.
    if (getFlags(FLAG_OFF_TRACK) && m_speedF > OFFTRACK_MIN_SPEED_F && offRoadSlows(engine))
        m_speedF = std::max(m_speedF - Fmul(DEFAULT_OFFTRACK_BRAKING_F, dtS), OFFTRACK_MIN_SPEED_F);
    if (isAnimatingCollision()) m_speedF = std::max(m_speedF - Fmul(m_collisionBrakingF, dtS), 0);
    // Above the gear's (boosted) maximum, after a boost or a shift: slowing without a floor.
    if (m_speedF > m) m_speedF -= Fmul(DEFAULT_POST_BOOST_SLOWING_F, dtS);
}

void TrackObject::updateSpeedAI(int dtS) {
    AppEngine& engine = *AppEngine::getCanvas();
    int a = m_accelerationF;
    int target = m_targetSpeedF;
    // For half a second after a hit the target is at least 1.0 and the brake is released, so the
    // car gets moving again. A car without health or in ragdoll keeps its brake flag.
    if (m_timeSinceLastCollision < COLLISION_RECOVERY_TIME) {
        target = std::max(target, COLLISION_MIN_TARGET_F);
        if (!hasZeroHealth() && !getFlags(FLAG_RAGDOLL)) unsetFlags(FLAG_BRAKING);
    }
    const bool stopped = (getFlags(FLAG_HOSTILE) && m_state == STATE_DEAD) || (isRacer() && hasZeroHealth());
    // Comes after the recovery minimum so that a stopped car's target of 0 wins over it. The
    // speed-up flag in turn wins over a boost, and it scales the acceleration only, leaving the
    // target as it was.
    if (stopped) {
        target = 0;
    } else if (getFlags(FLAG_AI_SPEEDUP)) {
        a = Fmul(a, m_boostFactorF);
    } else if (isBoosting()) {
        target = Fmul(target, AI_BOOST_FACTOR);
        a = Fmul(a, AI_BOOST_FACTOR_ACCEL);
    }
    const bool hotCarCop =
        getFlags(FLAG_POLICE_LIGHTS) && engine.getCurrentEventType() == Event::TYPE_HOT_CAR;
    if (hotCarCop && std::abs(m_distanceFromPlayerF) <= HOT_CAR_COP_RANGE_F) a = Fmul(a, HOT_CAR_COP_ACCEL_F);

    if (isBraking()) {
        if (m_currentBrakingF == -1) m_currentBrakingF = m_brakingF;
        m_currentBrakingF += Fmul(m_brakingIncF, dtS);
        int decrease = Fmul(m_currentBrakingF, dtS);
        // The weaker braking holds at any distance, while the weaker acceleration above needs the
        // player within 2.5, ahead or behind.
        if (hotCarCop) decrease = Fmul(decrease, HOT_CAR_COP_BRAKING_F);
        m_speedF = towardZero(m_speedF, decrease);
    } else if (m_speedF < target) {
        m_speedF = std::min(m_speedF + Fmul(a, dtS), target);
    } else {
        // Slowing to the target uses the plain m_accelerationF, so boosts and the cop factor in a
        // change only how fast the car gains speed.
        m_speedF = std::max(m_speedF - Fmul(m_accelerationF, dtS), target);
    }
    if (!isBraking()) m_currentBrakingF = -1;

    if (getFlags(FLAG_OFF_TRACK | FLAG_FAR_OFF_TRACK) && m_speedF > OFFTRACK_MIN_SPEED_AI_F &&
        m_scene->getEventType() != Event::TYPE_CHASEDOWN && offRoadSlows(engine)) {
        const int braking =
            getFlags(FLAG_FAR_OFF_TRACK) ? DEFAULT_FAR_OFFTRACK_BRAKING_F : DEFAULT_OFFTRACK_BRAKING_F;
        m_speedF = std::max(m_speedF - Fmul(braking, dtS), OFFTRACK_MIN_SPEED_AI_F);
    }
    // A stopped car loses this on top of the slowing above, even when no collision animation is
    // running.
    if (isAnimatingCollision() || stopped) m_speedF = towardZero(m_speedF, Fmul(m_collisionBrakingF, dtS));
}

// At the limit of any gear but the last, the speed is pinned there while m_gearChangeTimeF grows,
// and the shift up follows once the delay is exceeded. A shift down is immediate. Each call shifts
// by one gear at most, so a large drop in speed takes several frames to work through the gears.
void TrackObject::updateGears(int dtS) {
    if (m_state == STATE_DYING || hasZeroHealth() || getFlags(FLAG_DESPAWN)) return;
    if (m_speedF >= m_gearMaxSpeedF && m_currentGear < m_numGears - 1) {
        if (m_gearChangeTimeF > GEARCHANGE_DELAY_TIME_F) {
            incrementGear();
            m_gearChangeTimeF = 0;
        } else {
            m_speedF = m_gearMaxSpeedF;
            m_gearChangeTimeF += dtS;
        }
    } else if (m_speedF < m_gearMinSpeedF && m_currentGear > 0) {
        decrementGear();
    }
}

void TrackObject::updateCornerDrag(int dtS) {
    AppEngine& engine = *AppEngine::getCanvas();
    const int rating = getSplineCurvature();
    if (isPlayerCar()) {
        const int grip = engine.getCarNowRacingAccessoryLevel(2);
        if (m_scene->isDriftMiniGameActive()) {
            // This loss applies on straights too and does not depend on speed. At level 2 the
            // factor is 1 - 0.30 = 0.7, giving 0.119 a second; from level 7 the factor would turn
            // negative, so it is held at 0.
            m_speedF -= Fmul(Fmul(dtS, 11141), std::max(0, ONE - 9830 * grip));  // 0.17, 0.15 per level
        } else if (rating != 0 && m_speedF > CORNER_DRAG_MIN_SPEED_F) {
            // The loss grows with both steering and speed above 3.125. At speed 5.625 the excess
            // is 2.5 x 0.2 = 0.5; steering of 0.5 gives 0.4 x 0.5 = 0.2 a second, and grip level 2
            // leaves 0.86 of that, about 0.17.
            const int steer = std::abs(m_scene->getPlayerCarSteeringAngleF());
            const int excess = std::max(0, Fmul(m_speedF - CORNER_DRAG_MIN_SPEED_F, 13107));  // x 0.2
            const int drag = Fmul(dtS, Fmul(Fmul(steer, 52428), excess));                     // x 0.8
            m_speedF -= Fmul(drag, std::max(0, ONE - 4587 * grip));  // 0.07 per level
        }
        return;
    }
    if (rating == 0 || m_speedF <= CORNER_DRAG_MIN_SPEED_F) return;
    // Later events of the career drag less; outside the career (indices -1) as the first event.
    const int progress =
        std::max(0, engine.getCurrentRaceSectorIndex() * 8 + engine.getCurrentRaceEventIndex());
    // The career effect is complete at progress 24. Sector index 1 with event index 4 gives 12, so
    // k is 0.5 and the factor is 0.25 - 0.05 = 0.2; from 24 on it stays at 0.15.
    const int k = std::min(ONE, Fdiv(progress << 16, 24 << 16));
    const int factor = getFlags(FLAG_POLICE_LIGHTS) ? 16384 : 16384 - Fmul(6553, k);  // 0.25, 0.1
    int drag = Fmul(dtS, std::max(0, Fmul(m_speedF - CORNER_DRAG_MIN_SPEED_F, factor)));
    if (m_targetCar) {
        // A pursuer that has its target ahead loses nothing and can close in, while one level with
        // it or past it loses double and drops back.
        drag *= 2;
        // Ahead along the lap, as every distance between cars is counted round the lap line.
        if (getSplineDistanceTo(m_targetCar) > 0) drag = 0;
    } else if (isRacer() && m_scene->getEventType() == Event::TYPE_CHASEDOWN) {
        drag = distanceToPlayer() > 0 ? 0 : drag / 2;
    }
    m_speedF -= drag;
}

// The sound is chosen by comparing with the old gear, so m_currentGear must be written last.
// Setting the same gear again still applies its limits but plays nothing. The gear is not
// range-checked here; incrementGear and decrementGear keep it between 0 and m_numGears - 1.
void TrackObject::setCurrentGear(int gear) {
    applyGearLimits(gear);
    if (isPlayerCar() && gear != m_currentGear) {
        if (MediaManager* media = AppEngine::getCanvas()->getMediaManager())
            media->playMedia(SOUND_GROUP_CAR, gear > m_currentGear ? SOUND_GEAR_UP : SOUND_GEAR_DOWN,
                             SOUND_GEAR_VOLUME);
    }
    m_currentGear = gear;
}

void TrackObject::incrementGear() {
    if (m_currentGear < m_numGears - 1) setCurrentGear(m_currentGear + 1);
}

void TrackObject::decrementGear() {
    if (m_currentGear > 0) setCurrentGear(m_currentGear - 1);
}
