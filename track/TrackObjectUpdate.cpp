// Road objects: the frame step, in its fixed order, and the player car's own part of it.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "engine/loop/AppEngine.h"
#include "engine/tables/Event.h"
#include "framework/AnimPlayer3D.h"
#include "framework/AnimationManager3D.h"
#include "framework/MathExt.h"
#include "media/MediaManager.h"
#include "track/CarModel.h"
#include "track/NonUniformSpline.h"
#include "track/RaceScene.h"
#include "track/TrackObject.h"

namespace {

// Speeds and flags of the car rig's animation windows.
constexpr int FROM_FAST_SPEED = 5 << 16;
constexpr int RIG_SLOW = 0x08;             // starts from the slow speed (alone: holds it)
constexpr int RIG_TO_STOP = 0x10;          // runs down to a stop
constexpr int RIG_TO_FAST = 0x20;          // runs up to the fast speed
constexpr int RIG_BRAKE = 0x40;            // brake lights on
constexpr int SMOKE_MIN_SPEED_F = 122880;  // 1.875
// Parked and oncoming traffic this far behind the player is freed.
constexpr int CIV_MAX_PASSED_DIST_F = 4 << 16;
// Rivals above this difficulty (0.4) use nitro in any race, the others in the career only.
constexpr int LOWEST_AIDIFF_BOOST = 26213;

constexpr int ONE = 1 << 16;
constexpr int BLINK_CYCLE = 360;  // ms: visible in the second half of each cycle
constexpr int SPARK_HEIGHT_F = 6553;
constexpr int RECENTER_TURN_F = 411774;  // 2 pi per unit of speed x 0.125
constexpr int TWO_PI_F = 411774;
constexpr int PI_F = 205887;
constexpr int HALF_PI_F = 102944;
constexpr int THREE_HALF_PI_F = 308831;
constexpr int FOUR_PI_F = 823549;
constexpr int ROLL_RETURN_SPEED_F = ONE;
// A node counts as lit this way as soon as one of these bits is set.
constexpr int TUNNEL_LIGHTING = 0x1C0;

// Rig animations after which the rig is left as it ended.
bool keepsRigPose(int anim) {
    return anim == 22 || anim == 24 || anim == 30 || anim == 32;
}

}  // namespace

// The distance to the player comes first because later steps of the same frame read it: the health
// bar fade, the slipstream test and the traffic range. It is positive for objects ahead of the
// player and negative for those behind. Several steps can free the object, so each of them is
// followed by a return or an isInitialised test before more state is touched.
void TrackObject::update(int dt) {
    // 1.
    m_distanceFromPlayerF = isPlayerCar() || !m_playerCar ? 0 : m_playerCar->getSplineDistanceTo(this);
    // 2. A network rival is placed from outside: collisions, its player and its rig only.
    if (m_objectType == TYPE_NETWORK_ENEMY) {
        updateCollision(dt);
        clearAllProximity();
        if (m_animPlayer3D) m_animPlayer3D->updateAnim(dt);
        updateSpline(dt);
        checkSlipstream();
        if (m_carModel && m_carModel->isAnimRigAnimating()) {
            AnimPlayer3D* rig = m_carModel->getAnimRig();
            // Read before the rig advances, because the choice to reset or keep the pose depends
            // on the animation that has just ended.
            const int anim = rig ? rig->m_range : -1;
            m_carModel->animRigUpdate(dt);
            if (!m_carModel->isAnimRigAnimating() && !keepsRigPose(anim)) m_carModel->animRigReset();
        }
        return;
    }
    // 3. to 5.
    updateAnimRig(dt);
    // The object moves with the speed left by the previous frame, or by the rig just above;
    // updateMotion works out the next speed further down.
    updateSpline(dt);
    m_lifeTime += dt;
    m_stateTime += dt;
    m_timeSinceLastCollision += dt;
    // 6.
    if (m_blinkTime > 0) {
        // The time counts down, so each cycle is shown first and hidden last: with 300 ms left the
        // object is visible, with 140 ms left it is not.
        setVisible(m_blinkTime % BLINK_CYCLE > BLINK_CYCLE / 2);
        m_blinkTime -= dt;
        // The last cycle ends in its hidden half, so the object has to be shown explicitly when
        // the time runs out.
        if (m_blinkTime <= 0) {
            m_blinkTime = 0;
            setVisible(true);
        }
    }
    // 7. to 9.
    if (m_animPlayer3D) m_animPlayer3D->updateAnim(dt);
    if (getFlags(FLAG_POLICE_LIGHTS) && m_carModel) m_carModel->animateLights(dt);
    // Copied before updateMotion, where updateGears may shift, so a shift leaves the two fields
    // different at the end of the frame.
    m_prevGear = m_currentGear;
    // 10.
    AppEngine& engine = *AppEngine::getCanvas();
    switch (m_objectType) {
        case TYPE_PLAYER:
            updateTypePlayer(dt);
            break;
        case TYPE_TUTORIAL_ENEMY:
            updateTypeTutorialEnemy(dt);
            break;
        case TYPE_ENEMY:
            updateTypeEnemy(dt);
            if (m_difficulty > LOWEST_AIDIFF_BOOST || engine.isCurrentRaceCareer()) updateAIBoost(dt);
            break;
        case TYPE_CIVILIAN:
        case TYPE_CIVILIAN_ONCOMING:
            updateTypeCivilian(dt);
            break;
        case TYPE_LATERAL_CIVILIAN:
            // A crossing car that has been hit is handled as ordinary traffic. updateMotion makes
            // the same split, giving it the normal speed and lateral steps only from then on.
            isDeadOrDying() ? updateTypeCivilian(dt) : updateTypeCivLateral(dt);
            break;
        case TYPE_CHOPPER:
            updateChopper();
            break;
        case TYPE_COP:
        case 15:
            if (m_collisionAnim != 16 && m_collisionAnim != 17) updateTypeAttacker(dt);
            // Ends the frame for a dead one: health bar, motion, collision and the steps after
            // them are not run.
            if (m_state == STATE_DEAD) return;
            break;
        case TYPE_SPARKS:
            if (m_animPlayer3D && (m_animPlayer3D->m_flags & AnimPlayer3D::ANIM3D_PLAYING) == 0) {
                // The player is let go before the slot is freed, so destroy has none to rewind.
                midp::releaseRef(m_animPlayer3D);
                destroy();
            }
            m_collisionYTransF = SPARK_HEIGHT_F;
            break;
        default:
            break;
    }
    // 11.
    if (m_carModel && (m_objectType == TYPE_COP || m_objectType == 15 ||
                       (isRacer() && engine.getCurrentEventType() == Event::TYPE_CHASEDOWN))) {
        // The bar fades linearly with distance on either side of the player: at half the maximum
        // distance the alpha is 0.5, and from the full distance on it is 0.
        const int fade = std::min(
            ONE, MathExt::Fdiv(std::abs(m_distanceFromPlayerF), RaceScene::MAX_VISIBLE_HEALTH_DISTANCE));
        m_carModel->setHealthbarAlpha(std::clamp(ONE - fade, 0, ONE));
    }
    // 12.
    if (!isInitialised()) return;
    // 13.
    if (getFlags(FLAG_AI_DECISION) && isAIActive() && m_decisionTimer >= 0) m_decisionTimer -= dt;
    // 14. to 16.
    updateMotion(dt);
    updateCollision(dt);
    // A prop whose hit animation has ended is freed by it.
    if (!isInitialised()) return;
    if (getFlags(FLAG_RAGDOLL) && m_yawTarget != 0) updateYawTarget(dt);
    // 17.
    if (getFlags(FLAG_CAR) && !isPlayerCar() && m_collisionAnim != 16 && m_collisionAnim != 17 &&
        m_objectType != TYPE_LATERAL_CIVILIAN) {
        updateSteering();
    } else if (isPlayerCar()) {
        updateCornerRoll(dt);
    }
    // 18.
    checkSlipstream();
    // 19.
    if (getFlags(FLAG_DESPAWN) && outOfTrafficRange()) {
        destroy();
        return;
    }
    // 20.
    if (getFlags(FLAG_CAR)) updateWheelRotation(dt);
    if (isPlayerCar()) updateWheelSmoke(dt);
    // 21.
    if (m_carModel && m_scene->inMainState()) m_carModel->setVisibilityBrakes(isBraking());
    // 22.
    clearAllProximity();
    // Stored last, so that in the next frame updateTypePlayer, which runs after updateSpline, can
    // compare the nodes before and after the move.
    m_lastTrackingNode = getSplineNode();
}

// Consulted only for objects with FLAG_DESPAWN. Parked cars have no limit ahead, so they wait
// however far off they are; the types under default are not freed by distance.
bool TrackObject::outOfTrafficRange() const {
    const int d = m_distanceFromPlayerF;
    switch (m_objectType) {
        case TYPE_CIVILIAN:
            return d < -RaceScene::TRAFFIC_BEHIND_DIST || d > RaceScene::TRAFFIC_AHEAD_DIST;
        case TYPE_CIVILIAN_PARKED:
        case TYPE_CIVILIAN_PARKED_ONCOMING:
            return d < -CIV_MAX_PASSED_DIST_F;
        case TYPE_CIVILIAN_ONCOMING:
        case TYPE_LATERAL_CIVILIAN:
            return d < -CIV_MAX_PASSED_DIST_F || d > RaceScene::TRAFFIC_AHEAD_DIST;
        default:
            return false;
    }
}

// Each object offers itself as the car to follow, and none is tested while a slipstream is
// running. The distance must be above 0, which also rules out the player's own car, whose distance
// update sets to 0.
void TrackObject::checkSlipstream() {
    if (m_scene->isSlipstreaming() || !m_playerCar || m_playerCar->isAnimatingCollision()) return;
    if (!causesSlipstream()) return;
    if (m_distanceFromPlayerF > 0 && m_distanceFromPlayerF < RaceScene::SLIPSTREAM_MAXDIST &&
        std::abs(latDistanceToPlayer()) < RaceScene::SLIPSTREAM_MAXLATDIST &&
        m_playerCar->m_speedF >= RaceScene::SLIPSTREAM_MIN_SPEED) {
        m_scene->startSlipstreaming(this);
    }
}

void TrackObject::updateAnimRig(int dt) {
    // Saved before the early return so that objects without a running rig get it too, and before
    // updateCollision can change the state in this frame.
    m_wasColliding = isColliding();
    if (!m_carModel || !m_carModel->isAnimRigAnimating()) return;
    AnimPlayer3D* rig = m_carModel->getAnimRig();
    const int anim = rig->m_range;
    m_carModel->animRigUpdate(dt);
    AppEngine& engine = *AppEngine::getCanvas();
    if (!m_carModel->isAnimRigAnimating()) {
        if (keepsRigPose(anim)) return;
        // Decides whether the car goes back to its normal pose. In a hot car event the player must
        // be above the event's health limit and other cars always qualify; elsewhere health above
        // 0 is enough. A car that fails keeps the last pose of its wreck animation.
        const bool hotCar = engine.getCurrentEventType() == Event::TYPE_HOT_CAR;
        const bool alive =
            hotCar ? !isPlayerCar() || m_healthPercentageF > engine.getCurrentEvent().m_hotCarHealthLimit
                   : m_healthPercentageF > 0;
        if (alive) m_carModel->animRigReset();
        return;
    }
    bool brakes = false;
    const int window = rig->getWindowIndex();
    const AnimationManager3D& table = engine.getAnimationManager3D();
    // The three tables are indexed separately, so each length is checked. Outside them the rig
    // only animates and the speed is left alone.
    if (window >= 0 && anim >= 0 && anim < table.m_windowFlags.length &&
        window < table.m_windowFlags[anim].length && window < table.m_windowStart[anim].length &&
        window < table.m_windowEnd[anim].length) {
        const int flags = table.m_windowFlags[anim][window] & 0xFF;
        if (flags & (RIG_TO_STOP | RIG_TO_FAST)) {
            // The speed runs across the window from its start speed to its end speed.
            const int lo = (flags & RIG_SLOW) ? FROM_SLOW_SPEED : FROM_FAST_SPEED;
            const int hi = (flags & RIG_TO_STOP) ? 0 : TO_FAST_SPEED;
            const int start = table.m_windowStart[anim][window];
            const int span = table.m_windowEnd[anim][window] - start;
            // With a window from frame 10 to 30 running from 5.0 to a stop, frame 20 gives 5.0 -
            // 5.0 x 10 / 20 = 2.5. A frame length of 0 counts as frame 0 instead of dividing by
            // it.
            const int frame = rig->m_frameMs != 0 ? rig->m_animTime / rig->m_frameMs : 0;
            // A window of one frame gives its end speed at once.
            const long long speed =
                span <= 0 ? hi : lo + static_cast<long long>(hi - lo) * (frame - start) / span;
            // A frame outside the window would carry the line past its ends, so the result is
            // clamped. The 64-bit product keeps long windows from overflowing.
            m_speedF = static_cast<int>(std::clamp<long long>(speed, 0, TO_FAST_SPEED));
        } else if (flags & RIG_SLOW) {
            m_speedF = FROM_SLOW_SPEED;
        }
        // A window that only sets the brake lights skips this, and the car keeps its usual single
        // move.
        if (flags & (RIG_SLOW | RIG_TO_STOP | RIG_TO_FAST)) {
            // The rig drives the car: it moves a second time this frame.
            updateSpline(dt);
            updateWheelRotation(dt);
        }
        brakes = (rig->getWindowFlags() & RIG_BRAKE) != 0;
    }
    settleChassis(*rig, table);
    // When update reaches its own brake light step in the main state, it replaces this choice with
    // isBraking.
    m_carModel->setVisibilityBrakes(brakes);
}

void TrackObject::settleChassis(const AnimPlayer3D& rig, const AnimationManager3D& table) {
    // Lowered cars rise to their default height over the first 15 frames of these animations
    // and sink back over the last 15.
    static constexpr int SETTLING[] = {15, 16, 18, 20, 21, 22, 24, 27, 30};
    static constexpr int SETTLE_FRAMES = 15;
    const int anim = rig.m_range;
    if (std::find(std::begin(SETTLING), std::end(SETTLING), anim) == std::end(SETTLING)) return;
    if (anim >= table.m_startFrame.length || anim >= table.m_endFrame.length) return;
    const int current = m_carModel->getChassisYF();
    const int def = m_carModel->getDefaultChassisYF();
    // Only a car below its default height needs room for the animation; others are left as they
    // are.
    if (current >= def) return;
    const int s = table.m_startFrame[anim];
    const int e = table.m_endFrame[anim];
    const int frame = rig.m_frameMs != 0 ? rig.m_animTime / rig.m_frameMs : 0;
    int k = ONE;
    // Splitting at the middle keeps the two ramps from competing in a short animation. For frames
    // 100 to 160, k is 5/15 at frame 105, 1 from 115 to 145, and 5/15 again at frame 155.
    if (frame < (s + e) / 2) {
        if (frame < s + SETTLE_FRAMES) k = MathExt::Fdiv((frame - s) << 16, SETTLE_FRAMES << 16);
    } else if (frame > e - SETTLE_FRAMES) {
        k = MathExt::Fdiv((e - frame) << 16, SETTLE_FRAMES << 16);
    }
    m_carModel->setTempChassisYF(MathExt::Fmul(def, k) + MathExt::Fmul(current, ONE - k));
}

// The speed is settled before the lateral step of the same frame. Props have no drive of their
// own: they only lose the speed a hit gave them, down to 0.
void TrackObject::updateMotion(int dt) {
    const bool liveCrossing = m_objectType == TYPE_LATERAL_CIVILIAN && !isDeadOrDying();
    if (getFlags(FLAG_CAR) && !liveCrossing) {
        updateSpeed(dt);
        updateLateralPosition(dt);
    } else if (getFlags(FLAG_PROP) && isAnimatingCollision()) {
        m_speedF = std::max(m_speedF - MathExt::Fmul(m_collisionBrakingF, dt << 6), 0);
    }
}

void TrackObject::updateCollision(int dt) {
    const int dtS = dt << 6;
    m_collisionAnimTimeF += dtS;
    // A car pushed backwards with no stop end set leaves its animation early. The recentering flag
    // is set here and tested below, so recentering starts in this same call.
    if (getFlags(FLAG_CAR) && isAnimatingCollision() && m_speedF < 0 && m_collisionStopEndF == -1) {
        unsetFlags(FLAG_CANNED_COLLISION);
        setFlags(FLAG_RECENTERING);
        m_collisionAnim = -1;  // no animation is current any more: the same kind may play again
    }
    if (getFlags(FLAG_CAR) && !isAnimatingCollision()) updateRollCorrect(dtS);
    if (getFlags(FLAG_RECENTERING)) {
        updateRecentering(dt);
    } else if (isAnimatingCollision()) {
        updateCannedCollision(dtS);
    }
}

// Runs only outside collision animations, which own the roll while they play. At 1.0 a second and
// 32 ms a frame, a roll of 3277 goes to 1229 and then to 0.
void TrackObject::updateRollCorrect(int dtS) {
    const int step = MathExt::Fmul(ROLL_RETURN_SPEED_F, dtS);
    m_collisionRollF =
        m_collisionRollF > 0 ? std::max(m_collisionRollF - step, 0) : std::min(m_collisionRollF + step, 0);
}

void TrackObject::updateRecentering(int dt) {
    // A crash first starts the blinking and drops its flag; the turn back begins with the next
    // call, as FLAG_RECENTERING stays set.
    if (isCrashing()) {
        m_blinkTime = BLINK_TIME;
        unsetFlags(FLAG_CRASHING);
        return;
    }
    if (m_collisionYawF != 0) {
        const int dtS = dt << 6;
        // Brings the yaw into 0 to 2 pi, so that the comparison with pi below picks the shorter
        // way round.
        int yaw = m_collisionYawF % TWO_PI_F;
        if (yaw < 0) yaw += TWO_PI_F;
        // Turn and sideways shift both scale with speed, so the car swings back as if driven. At
        // speed 8.0 the pace is 1.0, a full turn a second; a standing car does not turn at all.
        const int pace = MathExt::Fmul(m_speedF, 8192);  // speed x 0.125
        const int turn = MathExt::Fmul(MathExt::Fmul(RECENTER_TURN_F, pace), dtS);
        int shift = MathExt::Fmul(MathExt::Fmul(3 * ONE, pace), dtS);
        if (m_direction == DIRECTION_REVERSE) shift = -shift;
        bool finished;
        if (yaw > PI_F) {
            yaw += turn;
            // The shift stops once the turn has passed 2 pi; the other branch does the same below
            // 0.
            if (std::abs(yaw - THREE_HALF_PI_F) <= HALF_PI_F) m_lateralPosF += shift;
            finished = yaw >= TWO_PI_F;
        } else {
            yaw -= turn;
            if (std::abs(yaw - HALF_PI_F) <= HALF_PI_F) m_lateralPosF -= shift;
            finished = yaw <= 0;
        }
        m_collisionYawF = yaw;
        if (!finished) return;
    }
    // Drops whatever the last step turned too far, so the car ends exactly straight.
    m_collisionYawF = 0;
    unsetFlags(FLAG_CANNED_COLLISION | FLAG_RECENTERING);
}

// The step comes to four times the remaining angle per second, so the turn slows as it nears its
// end. With dt at 64 ms a target of 1.0 adds 0.25 to the yaw and leaves 0.75. It would only creep
// towards 0, so a rest below 0.05 is discarded. The sign is noted before the subtraction so that a
// step past 0 also ends the turn.
void TrackObject::updateYawTarget(int dt) {
    const int step = MathExt::Fmul(MathExt::Fmul(FOUR_PI_F, MathExt::Fdiv(m_yawTarget, PI_F)), dt << 6);
    m_ragdollYawF += step;
    const bool positive = m_yawTarget > 0;
    m_yawTarget -= step;
    if (positive ? m_yawTarget < 3276 : m_yawTarget > -3276) m_yawTarget = 0;
}

// The heading is the angle between sideways and forward speed, in 16.16 radians. The absolute
// forward speed keeps a reversing car from being turned round. Equal speeds give -0.785, stored as
// -51471, and two zeros give 0.
void TrackObject::updateSteering() {
    m_steeringYawF = static_cast<int>(
        std::atan2(-static_cast<double>(m_lateralSpeedF), std::abs(static_cast<double>(m_speedF))) * 65536.0);
}

void TrackObject::updateCornerRoll(int dt) {
    const int steer = m_scene->getPlayerCarSteeringAngleF();
    const bool big = std::abs(steer) > 13107;  // 0.2
    const bool left = big && m_scene->isSteering(7);
    const bool right = big && m_scene->isSteering(56);
    int target = 0;
    if (m_speedF > 0) {
        const int rating = getSplineCurvature();
        int base = 0;
        if (rating != 0) {
            // The lean grows with the curvature and the speed factor, and its sign is opposite to
            // that of the curvature. Steering then adds or takes away m_rollSteer, on straights
            // too.
            base = -MathExt::Fmul(MathExt::Fmul(std::abs(rating) << 16, m_rollSlope) + m_rollOffset,
                                  getSpeedFactor());
            if (rating < 0) base = -base;
        }
        target = left ? base + m_rollSteer : right ? base - m_rollSteer : base;
    }
    // A body leaning further than the target on the same side eases back slowly, as it does
    // towards 0; in the other cases it moves three times as fast.
    const bool beyond = (m_cornerRollF > target && target > 0) || (m_cornerRollF < target && target < 0);
    const bool slow = target == 0 || beyond;
    const int step = MathExt::Fmul(slow ? 6553 : 19660, dt << 6);  // 0.1 or 0.3 a second
    const int before = m_cornerRollF;
    m_cornerRollF += m_cornerRollF < target ? step : m_cornerRollF > target ? -step : 0;
    // The quick step is cut off at the target. A slow step towards a target other than 0 may pass
    // it slightly, and the next frame's quick step then lands on it; for target 0 the change of
    // sign is caught below.
    if (!slow) {
        if ((target > 0 && m_cornerRollF > target) || (target < 0 && m_cornerRollF < target))
            m_cornerRollF = target;
    } else if (target == 0 && ((before > 0 && m_cornerRollF < 0) || (before < 0 && m_cornerRollF > 0))) {
        m_cornerRollF = 0;
    }
}

void TrackObject::updateWheelSmoke(int dt) {
    bool a = false, b = false, c = false, d = false, spin = false;
    // Spinning out comes first and a crash leaves all the flags false. Otherwise launching,
    // drifting and cornering exclude each other in that order, while the off-road flags are set
    // independently.
    if (isSpinningOut()) {
        a = b = m_speedF > SMOKE_MIN_SPEED_F;
    } else if (!isCrashing()) {
        AppEngine& engine = *AppEngine::getCanvas();
        if (getFlags(FLAG_OFF_TRACK) && m_speedF > SMOKE_MIN_SPEED_F && engine.getTrackEnvironment() != 0) {
            const int margin = 19660;  // 0.3 beyond the edge
            // Just past one edge a single flag is set; 0.3 further out the other one joins it. The
            // opposite edge mirrors this.
            if (m_lateralPosF < -OFF_TRACK_F) {
                c = true;
                d = m_lateralPosF < -OFF_TRACK_F - margin;
            } else if (m_lateralPosF > OFF_TRACK_F) {
                d = true;
                c = m_lateralPosF > OFF_TRACK_F + margin;
            }
        }
        const bool launching = ((isAccelerating() && !isBraking()) || (isBoosting() && isBraking())) &&
                               getSpeedFactor() <= 13106;  // below 0.2 of the top speed
        if (launching) {
            a = b = spin = true;
        } else if (m_scene->isDriftMiniGameActive()) {
            a = b = true;
        } else if (m_speedF > 368640) {  // 5.625
            const int rating = getSplineCurvature();
            b = rating <= -2 && m_scene->isSteering(7);
            a = rating >= 2 && m_scene->isSteering(56);
        }
    }
    // Called with all flags false as well, so smoke and sound are told when the wheels grip again.
    if (m_carModel) m_carModel->updateSmoke(dt, a, b, c, d);
    m_scene->updatePlayerCarSkidSoundEffects(dt, spin, a, b, c, d);
}

// Here dt << 16 keeps milliseconds, unlike the dt << 6 used for speeds, so the wheel turns by half
// the speed in degrees per millisecond: speed 2.0 over 16 ms gives 16 degrees.
void TrackObject::updateWheelRotation(int dt) {
    m_wheelRotationF = MathExt::normaliseAngleDegreesF(
        m_wheelRotationF + MathExt::Fmul(MathExt::Fmul(m_speedF, ONE / 2), dt << 16));
    if (m_carModel) m_carModel->setWheelRotation(m_wheelRotationF);
}

void TrackObject::updateTypePlayer(int dt) {
    if (!hasFinishedRace()) m_currentLapTime += dt;
    AppEngine& engine = *AppEngine::getCanvas();
    if (isCrashing()) engine.vibrate(250);
    updateBoost(dt);
    updateEngineSound(dt);
    const int node = getSplineNode();
    // True only in the frame in which the car crosses from a node without the lighting bits to one
    // with them, so the sound plays once per entry. The speed must be at least 121 << 12, about
    // 7.56.
    if ((m_spline->getNodeLightingFlags(m_lastTrackingNode) & TUNNEL_LIGHTING) == 0 &&
        (m_spline->getNodeLightingFlags(node) & TUNNEL_LIGHTING) != 0 && (m_speedF >> 12) > 120) {
        if (MediaManager* media = engine.getMediaManager()) media->playMedia(2, 138, 100);
    }
    if (std::abs(m_lateralPosF) > OFF_TRACK_F &&
        (m_scene->isSlipstreaming() || m_scene->isSlipstreamBoosting()))
        m_scene->stopSlipstreaming();
}

void TrackObject::updateBoost(int dt) {
    if (!isBoosting()) return;
    m_boostTimeRemaining -= dt << 6;
    if (m_boostTimeRemaining <= 0) turnBoostOff();
}

// The time is refilled on every stop, so what was left of a boost ended early is not carried over
// separately.
void TrackObject::turnBoostOff() {
    m_boostTimeRemaining = BOOST_TIME_FULL_F;
    unsetFlags(FLAG_BOOSTING);
    if (isPlayerCar()) m_scene->playerStoppedBoost();
}

void TrackObject::setBoosting(bool on) {
    // Switching off takes the same path as running out of time, so the refill and, for the player,
    // the call to the scene happen even if no boost was active.
    if (on && m_boostTimeRemaining > 0) {
        turnBoostOn();
    } else {
        turnBoostOff();
    }
}
