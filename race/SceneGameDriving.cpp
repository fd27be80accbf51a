// The race's driving: car movement, the player car, race order and laps.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>

#include "engine/loop/AppEngine.h"
#include "engine/tables/Event.h"
#include "framework/MathExt.h"
#include "framework/SignalFilter.h"
#include "m3g/Transform.h"
#include "media/MediaManager.h"
#include "race/SceneGame.h"
#include "track/CarModel.h"
#include "track/MiniMapNode.h"
#include "track/NonUniformSpline.h"
#include "track/TrackObject.h"

namespace {

// Timers (ms).
constexpr int EVENT_END_TIME = 4000;  // from a met objective to the win
// Cars closer than this to the player (ahead or behind) are drawn.
constexpr int MAX_VISIBLE_CAR_DISTANCE = 35 << 16;
// A car within this of a traffic spawn distance (19.0 ahead, 7.0 behind) blocks the spawn.
constexpr int TRAFFIC_SPAWN_CLEAR = 2 << 16;
// A pass by within this lateral gap whooshes, the two sounds taking turns.
constexpr int PASS_BY_MAX_LATERAL_F = 1 << 16;
constexpr int SOUND_PASS_BY_A = 137;
constexpr int SOUND_PASS_BY_B = 141;
// The corner force per unit of speed and smoothed curvature; off the track the body bounce
// doubles.
constexpr int CORNER_FORCE_FACTOR_F = 11140;  // 0.17
constexpr int OFFTRACK_BUMP_SCALE = 2 << 16;
// The smoothed curvature follows a new rating over this many ms.
constexpr int CURVATURE_RAMP_TIME = 500;
// Drift yaw rates (16.16 radians per ms): fast while catching up, slow otherwise.
constexpr int DRIFT_YAW_RATE_FAST = 400;
constexpr int DRIFT_YAW_RATE_SLOW = 100;
// The drift needle's full scale, 0.3 pi (54 degrees) of drift yaw.
constexpr int DRIFT_NEEDLE_YAW_F = 61766;
// The tyre loops (media group 5).
constexpr int SOUND_TYRE_ASPHALT = 39;
constexpr int SOUND_TYRE_SIDEWALK = 40;
constexpr int SOUND_TYRE_SKID = 41;
constexpr int SOUND_TYRE_WHEEL_SPIN = 42;

constexpr int ONE = 1 << 16;
// Components of the spline orientation this small count as 0 for the track yaw.
constexpr int ORIENTATION_CUT = 29;
constexpr int CHRONOSLIP_STEER_SCALE_F = 98304;  // 1.5
constexpr int CHRONOSLIP_LATERAL_SCALE = 4;
constexpr int CHRONOSLIP_DRIFT_SCALE = 4;
constexpr int DRIFT_TIMER_FULL = 1500;  // ms until the drift timer cancels the corner force
// Wheel steering (degrees): range in the drift mini-game, scale in corners and on straights, rate.
constexpr int WHEEL_DRIFT_NEEDLE_F = 20 << 16;
constexpr int WHEEL_DRIFT_LIMIT_F = 50 << 16;
constexpr int WHEEL_DRIFT_TILT_F = 10 << 16;
constexpr int WHEEL_CORNER_F = 15 << 16;
constexpr int WHEEL_STRAIGHT_F = 30 << 16;
constexpr int WHEEL_RATE_F = 100 << 16;  // per second
// Tyre sound targets and filter rates.
constexpr int WHEEL_SPIN_SIDE_F = ONE / 2;
constexpr int SKID_SIDE_F = 26214;        // 0.4
constexpr int SKID_SIDE_DRIFT_F = 39321;  // 0.6
constexpr int TYRE_RATE_FAST = 327;
constexpr int TYRE_RATE_SLOW = 163;
// Pass-by volume: 75 beside the player down to 20 at the widest gap.
constexpr int PASS_BY_VOLUME = 75;
constexpr int PASS_BY_VOLUME_FALL = 55;

int moveToward(int value, int target, int maxStep) {
    if (value < target) return value + std::min(target - value, maxStep);
    return value - std::min(value - target, maxStep);
}

int degrees(int radiansF) {
    return MathExt::radiansToDegreesF(radiansF);
}

float driftBlend(const SignalFilter* filter) {
    return filter ? filter->getFilteredValue() : 0.0f;
}

}  // namespace

// ---- the driving step

void SceneGame::updateCarMovement(int dt) {
    updatePlayerCar(dt);
    updateTrackObjects(dt);
    sortCarsTrackOrder();
    if (m_raceOrder.length > 0) sortCarsRaceOrder();
    updateNearMissStylePoints(dt);
    updateHornSound(dt);
    updateCollisionsAndProximity();
    resolveCollisionPairs();
    updateAllNodes();
    updatePlayerCarRotationAndPosition(dt);
    swapCollisionPairs();
}

void SceneGame::resetDriving() {
    m_steeringF = 0;
    m_steeringOffsetF = 0;
    m_driftYawF = 0;
    m_smoothedCurvatureF = 0;
    m_curvatureRampStartF = 0;
    m_curvatureRampTargetF = 0;
    m_lastCurvatureRating = 0;
    m_bouncePhaseF = 0;
    m_bestLapTime = -1;
    std::fill(std::begin(m_lineCrossingsOwed), std::end(m_lineCrossingsOwed), 0);
}

// ---- the player car

void SceneGame::updatePlayerCar(int dt) {
    if (!m_playerCar) return;
    updatePlayerCarSteering(dt);
    updatePlayerCarLateralPos(dt);
    updateSlipstreaming(dt);
    // A hot car grinding along another car loses health from the second frame of the contact.
    if (m_eventType == Event::TYPE_HOT_CAR && m_playerCar->isColliding() && !m_playerCar->justCollided())
        m_playerCar->inflictDamage(MathExt::Fmul(HOT_CAR_GRIND_DAMAGE_F, dt << 6));
    updateBoost(dt);
}

void SceneGame::updatePlayerCarSteering(int dt) {
    TrackObject* car = m_playerCar;
    if (!car) return;
    const int t = dt << 6;
    // 1. The most the player may steer: less the faster the car goes.
    const int sf = car->getSpeedFactor();
    int maxSteer = m_baseSteering * 8;
    if (m_chronoslip) maxSteer = MathExt::Fmul(maxSteer, CHRONOSLIP_STEER_SCALE_F);
    if (sf != 0) maxSteer = std::min(maxSteer, MathExt::Fdiv(m_baseSteering, sf));

    // 2. The curvature rating, spread linearly over 500 ms after each change.
    const int rating = car->getSplineCurvature();
    if (rating != m_lastCurvatureRating) {
        m_curvatureRampStartF = m_smoothedCurvatureF;
        m_curvatureRampTargetF = rating << 16;
    }
    const int step = MathExt::Fmul(MathExt::Fdiv(dt << 16, CURVATURE_RAMP_TIME << 16),
                                   m_curvatureRampTargetF - m_curvatureRampStartF);
    m_smoothedCurvatureF = moveToward(m_smoothedCurvatureF, m_curvatureRampTargetF, std::abs(step));
    m_lastCurvatureRating = rating;

    // 3. Toward the tilt target, quickly while the player tilts, at the return rate otherwise.
    if (!(car->isBraking() && car->getSpeedF() <= 0)) {
        const int target = MathExt::Fmul(maxSteer, m_tiltTargetF.load(std::memory_order_relaxed));
        const bool tilting = isSteering(TILT_LEFT_BITS) || isSteering(TILT_RIGHT_BITS);
        const int rate = tilting ? m_steeringRate : m_returnRate;
        m_steeringF = moveToward(m_steeringF, target, std::max(MathExt::Fmul(rate, t), 0));
    }

    // 4. Steering into a wall the car touches loses 30% a frame.
    const int lateral = car->getLateralPosF();
    if ((lateral >= car->getRightWallF() && m_steeringF > 0) ||
        (lateral <= car->getLeftWallF() && m_steeringF < 0))
        m_steeringF = MathExt::Fmul(m_steeringF, COLLISION_STEER_FACTOR);

    // 5.
    m_steeringOffsetF = -(m_steeringF >> 3);
    car->resetWalls();
}

void SceneGame::updatePlayerCarLateralPos(int dt) {
    TrackObject* car = m_playerCar;
    if (!car || isDriftMiniGameActive()) return;
    const int t = dt << 6;
    const float blend = driftBlend(m_driftBlendFilter);
    // 1. The sideways move the steering asks for this frame; none without a steering scale.
    int d = m_baseSteering == 0
                ? 0
                : MathExt::Fdiv(static_cast<int>(static_cast<float>(m_steeringF) * (1.0f - blend)),
                                m_baseSteering);
    d = MathExt::Fmul(MathExt::Fmul(MathExt::Fmul(d, car->getSpeedFactor()), DEFAULT_LATERAL_STEER_MAX), t);
    if (m_chronoslip) d *= CHRONOSLIP_LATERAL_SCALE;
    // 2.
    const int lateral = car->getLateralPosF();
    const int next =
        lateral + (car->isAnimatingCollision() ? d >> 1 : d) + MathExt::Fmul(car->getLateralForceF(), t);
    // 3. The car's own update moves it by this speed; a frame without time has none to give.
    if (t != 0) car->setLateralSpeedF(MathExt::Fdiv(next - lateral, t));
    // 4. The corner pushes the car outward, less as the drift timer runs.
    const int c = MathExt::Fmul(car->getSpeedF(), MathExt::Fmul(m_smoothedCurvatureF, CORNER_FORCE_FACTOR_F));
    const float k = std::clamp(static_cast<float>(m_driftTimer) / DRIFT_TIMER_FULL, 0.0f, 1.0f);
    car->setLateralCornerForceF(static_cast<int>(static_cast<float>(-c) * (1.0f - k)));
    // 5.
    if (next < -TrackObject::OFF_TRACK_F || next > TrackObject::OFF_TRACK_F) {
        car->setFlags(TrackObject::FLAG_OFF_TRACK);
    } else {
        car->unsetFlags(TrackObject::FLAG_OFF_TRACK);
    }
}

void SceneGame::updatePlayerCarRotationAndPosition(int dt) {
    TrackObject* car = m_playerCar;
    if (!car) return;
    CarModel* model = car->getCarModel();
    const bool drifting = isDriftMiniGameActive();
    const int tilt = m_tiltTargetF.load(std::memory_order_relaxed);

    // 1. The track's direction, without the noise of near-zero components.
    int ox = car->getOrientationXF();
    int oz = car->getOrientationZF();
    if (std::abs(ox) <= ORIENTATION_CUT) ox = 0;
    if (std::abs(oz) <= ORIENTATION_CUT) oz = 0;
    m_trackYawF = MathExt::normaliseAngleRadiansF(MathExt::getVectorYawRad(ox, 0, oz));

    // 2. and 3. The drift yaw follows the steering, or the drift needle in the drift mini-game.
    const float blend = driftBlend(m_driftBlendFilter);
    const int s = m_chronoslip ? m_steeringOffsetF * CHRONOSLIP_DRIFT_SCALE : m_steeringOffsetF;
    const int gap =
        static_cast<int>(blend * static_cast<float>(MathExt::Fmul(m_driftNeedleF, DRIFT_NEEDLE_YAW_F))) -
        m_driftYawF + static_cast<int>(static_cast<float>(s) * (1.0f - blend));
    const int rate = m_chronoslip || m_driftYawF == 0 || drifting ? DRIFT_YAW_RATE_FAST : DRIFT_YAW_RATE_SLOW;
    m_driftYawF = moveToward(m_driftYawF, m_driftYawF + gap, std::max(rate * dt, 0));

    // 4. The car's yaw and placement.
    const int collisionYaw = car->getCollisionYawF();
    m_playerCarYawF = MathExt::normaliseAngleRadiansF(m_driftYawF + collisionYaw + m_trackYawF);
    if (model) {
        model->setCarTranslationx(car->getWorldXF(), 0, car->getWorldZF());
        model->setCarYawx(degrees(m_playerCarYawF - m_driftYawF));
        model->setCarDriftYawx(degrees(m_driftYawF));
    }

    // 5. The body bounces with the road, harder off it; the phase stays within one period.
    if (!car->isCrashing()) {
        const int sf = car->getSpeedFactor();
        const int64_t advance = static_cast<int64_t>(MathExt::Fmul(dt, car->getSpeedF())) * 512;
        int64_t phase = (m_bouncePhaseF + advance) % BOUNCE_PERIOD_F;
        if (phase < 0) phase += BOUNCE_PERIOD_F;
        m_bouncePhaseF = static_cast<int>(phase);
        const int p = m_bouncePhaseF;
        int bounce =
            MathExt::Fmul(MathExt::Fmul(MathExt::Fsin(p), MathExt::Fsin(3 * p)), MathExt::Fsin(p / 5)) >> 8;
        bounce = car->getFlags(TrackObject::FLAG_OFF_TRACK) ? MathExt::Fmul(bounce, OFFTRACK_BUMP_SCALE)
                                                            : MathExt::Fmul(bounce, ONE - sf);
        if (model) {
            m3g::Transform chassis;
            chassis.postTranslatex(0, bounce + car->getCollisionYTransF(), 0);
            chassis.postRotatex(degrees(car->getCollisionPitchF()), ONE, 0, 0);
            chassis.postRotatex(degrees(car->getCollisionRollF() + car->getCornerRollF()), 0, 0, ONE);
            model->setCarChassisTransform(&chassis);
        }
    }

    // 6. The front wheels: set by the drift needle in the drift mini-game, else turned toward the tilt.
    if (drifting) {
        const int needle = MathExt::Fmul(-m_driftNeedleF, WHEEL_DRIFT_NEEDLE_F) - (degrees(m_driftYawF) >> 1);
        m_wheelSteeringAngleF = std::clamp(needle, -WHEEL_DRIFT_LIMIT_F, WHEEL_DRIFT_LIMIT_F) -
                                MathExt::Fmul(WHEEL_DRIFT_TILT_F, tilt);
    } else {
        const int scale = m_lastCurvatureRating != 0 ? WHEEL_CORNER_F : WHEEL_STRAIGHT_F;
        m_wheelSteeringAngleF = moveToward(m_wheelSteeringAngleF, MathExt::Fmul(scale, -tilt),
                                           std::max(MathExt::Fmul(WHEEL_RATE_F, dt << 6), 0));
    }
    if (!model) return;
    if (m_state == STATE_MAIN) model->setWheelSteeringAngle(m_wheelSteeringAngleF);

    // 7. The tyre smoke trails behind the car body.
    int smokeYaw = -degrees(m_driftYawF + collisionYaw);
    if (car->isSpinningOut()) smokeYaw -= model->getAnimRigYaw();
    model->setSmokeAngles(smokeYaw, 0);
    if (m3g::Transform* environment = environmentTransform()) model->updateHemisphereMap(environment);
}

void SceneGame::updatePlayerCarSkidSoundEffects(int dt, bool wheelSpin, bool skidA, bool skidB, bool surfaceA,
                                                bool surfaceB) {
    const int skidSides = (skidA ? 1 : 0) + (skidB ? 1 : 0);
    const bool sidewalk = surfaceA || surfaceB;
    const int sf = m_playerCar ? m_playerCar->getSpeedFactor() : 0;

    const int spinTarget = wheelSpin ? WHEEL_SPIN_SIDE_F * skidSides : 0;
    int skidTarget = 0;
    if (!wheelSpin) skidTarget = (isDriftMiniGameActive() ? SKID_SIDE_DRIFT_F : SKID_SIDE_F) * skidSides;
    m_wheelSpinVolumeF = MathExt::interpFilter(m_wheelSpinVolumeF, spinTarget, dt,
                                               spinTarget == 0 ? TYRE_RATE_SLOW : TYRE_RATE_FAST);
    m_skidVolumeF = MathExt::interpFilter(m_skidVolumeF, skidTarget, dt,
                                          skidTarget == 0 ? TYRE_RATE_SLOW : TYRE_RATE_FAST);
    m_sidewalkVolumeF = MathExt::interpFilter(m_sidewalkVolumeF, sidewalk ? ONE : 0, dt, TYRE_RATE_FAST);
    m_asphaltVolumeF = MathExt::interpFilter(m_asphaltVolumeF, sidewalk ? 0 : ONE, dt, TYRE_RATE_FAST);

    MediaManager* m = media();
    if (!m) return;
    const auto volume = [](int levelF, int scale) {
        return std::clamp(MathExt::Fmul(levelF, scale), 0, 100);
    };
    m->setMediaVolume(MEDIA_GROUP_TYRES, SOUND_TYRE_WHEEL_SPIN, volume(m_wheelSpinVolumeF, 100));
    m->setMediaVolume(MEDIA_GROUP_TYRES, SOUND_TYRE_SKID, volume(m_skidVolumeF, 100));
    m->setMediaVolume(MEDIA_GROUP_TYRES, SOUND_TYRE_SIDEWALK,
                      volume(MathExt::Fmul(m_sidewalkVolumeF, sf), 200));
    m->setMediaVolume(MEDIA_GROUP_TYRES, SOUND_TYRE_ASPHALT, volume(MathExt::Fmul(m_asphaltVolumeF, sf), 75));
}

int SceneGame::getPlayerCarYawF() {
    return m_playerCarYawF;
}

// ---- the objects

void SceneGame::updateTrackObjects(int dt) {
    m_carNearSpawnAhead = false;
    m_carNearSpawnBehind = false;
    m_nearestHostileAhead = m_nearestHostileBehind = nullptr;
    m_nearestRacerAhead = m_nearestRacerBehind = nullptr;
    for (int i = 0; i < m_allObjects.length; ++i) {
        TrackObject* object = m_allObjects[i];
        if (!object->isInitialised()) continue;
        // 1.
        const int oldDistance = object->getSplineDistance();
        const bool other = m_playerCar && object != m_playerCar;
        const int oldH = other ? m_playerCar->getSplineDistanceTo(object) : 0;
        object->update(dt);
        if (!object->isInitialised()) continue;
        // 2.
        updateLaps(object, oldDistance, object->getSplineDistance());
        if (!object->isInitialised()) continue;
        // 3. to 5.
        if (other) {
            updateOtherObject(object, oldH);
        } else if (object == m_playerCar) {
            updatePlayerEventEnd();
        }
        // 6.
        object->setColliding(false);
    }
    if (m_state == STATE_MAIN) updateRaceIndicators();
}

void SceneGame::updateOtherObject(TrackObject* object, int oldH) {
    const int h = m_playerCar->getSplineDistanceTo(object);
    // The chasedown's target stays out of sight until the race begins.
    const bool waiting = object == m_chasedownTarget && m_state != STATE_MAIN;
    object->setVisible(std::abs(h) < MAX_VISIBLE_CAR_DISTANCE && !waiting);
    // Whether h is nearer the player than the car found so far on its side.
    const auto closer = [this](const TrackObject* current, int h, bool ahead) {
        if (!current) return true;
        const int c = m_playerCar->getSplineDistanceTo(current);
        return ahead ? h < c : h > c;
    };
    if (object->getFlags(TrackObject::FLAG_HOSTILE)) {
        TrackObject*& slot = h >= 0 ? m_nearestHostileAhead : m_nearestHostileBehind;
        if (closer(slot, h, h >= 0)) slot = object;
    }
    if (object->isRacer()) {
        TrackObject*& slot = h >= 0 ? m_nearestRacerAhead : m_nearestRacerBehind;
        if (closer(slot, h, h >= 0)) slot = object;
        if (CarModel* model = object->getCarModel()) model->setVisibilityCarMarker(false);
    }
    if (!object->getFlags(TrackObject::FLAG_CAR)) return;
    if (h > 0 && std::abs(h - TRAFFIC_AHEAD_DIST) < TRAFFIC_SPAWN_CLEAR) m_carNearSpawnAhead = true;
    if (h <= 0 && std::abs(h + TRAFFIC_BEHIND_DIST) < TRAFFIC_SPAWN_CLEAR) m_carNearSpawnBehind = true;

    // A car that passed the player or was passed by it, close beside it and much faster or slower,
    // whooshes by. Only a pass within the drawn range counts: the relative distance also changes
    // sign half a lap away, where it wraps.
    const bool passed = (oldH < 0) != (h < 0);
    const bool near = std::abs(oldH) < MAX_VISIBLE_CAR_DISTANCE && std::abs(h) < MAX_VISIBLE_CAR_DISTANCE;
    const int gap = std::abs(object->getLateralPosF() - m_playerCar->getLateralPosF());
    const int speedDiff = std::abs(m_playerCar->getSpeedF() - object->getSpeedF());
    if (passed && near && gap <= PASS_BY_MAX_LATERAL_F && speedDiff > STYLEPOINTS_NEAR_MISS_TRIGGER_SPEED) {
        const int sound = m_lastPassBySound == SOUND_PASS_BY_A ? SOUND_PASS_BY_B : SOUND_PASS_BY_A;
        if (MediaManager* m = media())
            m->playMedia(MEDIA_GROUP_RACE, sound, PASS_BY_VOLUME + ((-PASS_BY_VOLUME_FALL * gap) >> 16));
        m_lastPassBySound = sound;
    }
}

void SceneGame::updatePlayerEventEnd() {
    if (m_eventEndTimer >= 0 || m_playerCar->isCrashing()) return;
    bool met = false;
    if (m_eventType == Event::TYPE_COP_TAKEOUT) {
        met = m_wreckCount >= m_engine->getCurrentEvent().m_copTarget;
    } else if (m_eventType == Event::TYPE_CHASEDOWN) {
        met = m_chasedownTarget && m_chasedownTarget->hasZeroHealth() && !m_focusActive;
    }
    if (met) m_eventEndTimer = EVENT_END_TIME;
}

void SceneGame::updateAllNodes() {
    for (int i = 0; i < m_allObjects.length; ++i) {
        TrackObject* object = m_allObjects[i];
        if (object->isInitialised()) {
            if (object != m_playerCar) object->updateNodes();
            object->updateMiniMapNodes();
        } else if (MiniMapNode* marker = object->getMiniMapNode()) {
            marker->setRenderingEnable(false);
        }
    }
}

// ---- the orders

void SceneGame::initTrackObjectOrderArrays() {
    const int n = m_allObjects.length;
    if (m_trackOrder.length != n) m_trackOrder = midp::array<TrackObject*>(n);
    for (int j = 0; j < n; ++j) m_trackOrder[j] = m_allObjects[n - 1 - j];
    for (int j = 0, k = 0; j < n && k < m_raceOrder.length; ++j) {
        if (m_trackOrder[j]->isRacer()) m_raceOrder[k++] = m_trackOrder[j];
    }
}

void SceneGame::sortCarsTrackOrder() {
    midp::array<TrackObject*>& order = m_trackOrder;
    for (int end = order.length - 1; end > 0; --end) {
        bool swapped = false;
        for (int j = 0; j < end; ++j) {
            if (order[j + 1]->getSplineDistance() < order[j]->getSplineDistance()) {
                std::swap(order[j], order[j + 1]);
                swapped = true;
            }
        }
        if (!swapped) break;
    }
}

bool SceneGame::raceOrderAhead(const TrackObject* a, const TrackObject* b) {
    if (!a->isRacer()) return false;
    if (!b->isRacer()) return true;
    return carIsAhead(a->getNumLapsCompleted(), a->getSplineDistance(), b->getNumLapsCompleted(),
                      b->getSplineDistance());
}

void SceneGame::sortCarsRaceOrder() {
    midp::array<TrackObject*>& order = m_raceOrder;
    const int playerPos = m_playerCar ? m_playerCar->getRacePos() : -1;
    for (int end = order.length - 1; end > 0; --end) {
        bool swapped = false;
        for (int j = 0; j < end; ++j) {
            if (raceOrderAhead(order[j], order[j + 1])) {
                std::swap(order[j], order[j + 1]);
                swapped = true;
            }
        }
        if (!swapped) break;
    }
    for (int j = 0; j < order.length; ++j) order[j]->setRacePos(order.length - 1 - j);
    if (m_playerCar && m_playerCar->getRacePos() != playerPos) hudRedraw(HUD_POSITION_PANEL);
}

// ---- laps

bool SceneGame::distanceWrapped(int oldDistance, int newDistance) const {
    // A car that rolls back a little is not on a new lap: only a jump back by more than half
    // the track is the wrap past its end.
    const int length = m_trackSpline ? m_trackSpline->getMaxDistance() : 0;
    return static_cast<int64_t>(oldDistance) - newDistance > length / 2;
}

void SceneGame::updateLaps(TrackObject* object, int oldDistance, int newDistance) {
    const bool wrapped = distanceWrapped(oldDistance, newDistance);
    const bool lapTrack = (m_trackFlags & TRACK_FLAG_LAPS) != 0;
    const bool pointToPoint = (m_trackFlags & TRACK_FLAG_POINT_TO_POINT) != 0;
    if (m_lapCount > 0 && object->isRacer() && !object->hasFinishedRace()) {
        // A car pushed back over the line owes that crossing: driving over it again completes
        // no lap.
        const int id = object->getID();
        signed char* owed = id >= 0 && id < MAX_TRACK_OBJECTS ? &m_lineCrossingsOwed[id] : nullptr;
        if (lapTrack && owed && distanceWrapped(newDistance, oldDistance)) {
            ++*owed;
        } else if (lapTrack && wrapped && owed && *owed > 0) {
            --*owed;
        } else if ((lapTrack && wrapped) || (pointToPoint && newDistance >= m_finishDistance)) {
            trackObjectFinishedLap(object);
        }
    }
    if (wrapped || pointToPoint) object->crossedLine();
}

void SceneGame::trackObjectFinishedLap(TrackObject* car) {
    // 1.
    car->incNumLapsCompleted();
    const int a = car->getNumLapsCompleted();
    const bool player = car == m_playerCar;
    if (player && a > 0) resolveStylePointsOnFinishedLap();

    // 2. Lap knock-out: when the second to last car still racing completes a lap, the last is out.
    if (m_eventType == Event::TYPE_LAP_KO && a > 0) {
        const int n = m_raceOrder.length;
        if (car->getRacePos() == n - a - 1 && a - 1 < n) {
            TrackObject* out = m_raceOrder[a - 1];
            if (out == m_playerCar) {
                m_raceResult = RESULT_LOST;
                endState();
            } else if (out->isRacer()) {
                out->destroy();
                if (m_racerCount > 1) addMessage(TEXT_KNOCKED_OUT, 0, m_racerCount);
            }
        }
    }

    // 4. The first crossing of the line of a circuit starts the clock rather than ending a lap.
    const bool firstCrossing =
        (m_eventType == Event::TYPE_CIRCUIT || m_eventType == Event::TYPE_LAP_KO) && a == 0;
    if (!firstCrossing) car->setCumulativeLapTimes(car->getCumulativeLapTimes() + car->getCurrentLapTime());
    // 5.
    if (a >= m_lapCount) car->setFinishedRace();
    // 6.
    if (player && a > 0) {
        const int lapTime = car->getCurrentLapTime();
        if (m_bestLapTime < 0 || lapTime < m_bestLapTime) m_bestLapTime = lapTime;
        if (car->hasFinishedRace()) playerFinished();
    }
    // 7.
    if (a > 0) car->setCurrentLapTime(0);
}

void SceneGame::playerFinished() {
    const Event& event = m_engine->getCurrentEvent();
    switch (m_eventType) {
        case Event::TYPE_CIRCUIT:
        case Event::TYPE_SPRINT:
            m_raceResult = m_playerCar->getRacePos() == 0 ? RESULT_WON : RESULT_LOST;
            break;
        case Event::TYPE_LAP_KO:
            m_raceResult = RESULT_WON;
            break;
        case Event::TYPE_HOT_CAR:
            m_raceResult = m_playerCar->hasZeroHealth() ? RESULT_LOST : RESULT_WON;
            endState();
            break;
        case Event::TYPE_BOUNTY:
            m_raceResult = m_bountyScore < event.m_targetScore ? RESULT_LOST : RESULT_WON;
            endState();
            break;
        case Event::TYPE_DRIFT_MODE:
            if (isDriftMiniGameActive()) endDriftMiniGame();
            m_raceResult = driftScore() < event.m_targetScore ? RESULT_LOST : RESULT_WON;
            break;
        default:
            break;
    }
}
