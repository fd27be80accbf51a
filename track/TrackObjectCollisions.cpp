// Road objects: what a contact does to an object, the canned collision animations (keyframed
// curves, or motions of the car model's anim rig) with the bump kinds' braking, dramatic crashes
// and damage. The race scene finds the contacts and picks the kinds.
#include <algorithm>

#include "engine/loop/AppEngine.h"
#include "engine/tables/Event.h"
#include "framework/MathExt.h"
#include "m3g/Node.h"
#include "media/MediaManager.h"
#include "track/CarModel.h"
#include "track/RaceScene.h"
#include "track/TrackObject.h"

namespace {

// The values of one key of a keyframed row of the canned collision animations.
constexpr int CANIM_KEY_VALUES = 6;
// Braking while a bump plays, and the times between which the speed runs down to 0.
constexpr int BUMPANIM_BUMP_BRAKE = 32768;             // 0.5
constexpr int BUMPANIM_SLIDE_BRAKE = 32768;            // 0.5
constexpr int BUMPANIM_SPINOUT_BRAKE = 98304;          // 1.5
constexpr int BUMPANIM_SPINOUT_BOOST = 85197;          // a spin-out starts at 1.3 x the speed
constexpr int BUMPANIM_PROP_HEAVY_BRAKE = 20 << 16;    // kind 14
constexpr int BUMPANIM_PROP_HEAVIER_BRAKE = 30 << 16;  // kind 15
constexpr int BUMPANIM_FLIP_STOPTIME = 2 << 16;        // 2.0 s
constexpr int BUMPANIM_COP_CRASH_STARTBRAKE = 39321;   // 0.6 s
constexpr int BUMPANIM_COP_CRASH_STOPTIME = 163840;    // 2.5 s
constexpr int CANIM_NO_STOP = -1;                      // stop end: the speed is left alone
constexpr int RIG_PLAYBACK_RATE = 128;                 // the rig's normal playback rate
// A civilian that is hit brakes hard to a stop and dies; a rival keeps its lane a moment.
constexpr int CIV_HIT_BRAKING_F = 20 << 16;
constexpr int CIV_HIT_BRAKING_INC_F = 8 << 16;

// The canned collision animations, one row per kind of contact (16.16). A row of length 1
// names an animation of the car model's anim rig. Any other row holds the time from rest to
// its first key, then keys of six values: pitch, yaw, roll (radians), sideways speed (units
// a second), vertical offset, and the time to the next key (0 in the last key).
constexpr int CANIM_VALUES = 66;

// clang-format off
const int CANIMS[TrackObject::CANIM_COUNT][CANIM_VALUES] = {
    // 0, 1: light and medium bumps, a roll wobble.
    {9096, 0, 0, -5000, 0, 0, 4096,  0, 0, -5000, 0, 0, 9000,  0, 0, 0, 0, 0, 9000,
           0, 0, 4000, 0, 0, 10000,  0, 0, 0, 0, 0, 0},
    {9096, 0, 0, -12000, 0, 0, 4096,  0, 0, -12000, 0, 0, 9000,  0, 0, 0, 0, 0, 9000,
           0, 0, 8000, 0, 0, 10000,  0, 0, 0, 0, 0, 0},
    // 2: a slide, a longer wobble.
    {9096, 0, 0, -15000, 0, 0, 4096,  0, 0, -15000, 0, 0, 9000,  0, 0, 0, 0, 0, 9000,
           0, 0, 10000, 0, 0, 15768,  0, 0, 0, 0, 0, 12096,  0, 0, 0, 0, 0, 28000,
           0, 0, 0, 0, 0, 10000,  0, 0, 0, 0, 0, 0},
    // 3, 4: spin-outs to either side (rig).
    {21},
    {20},
    // 5: a heavy hit turning the car across the road while it slides sideways.
    {4096, 9000, -28000, 0, 0, 0, 9096,  9000, -56000, 0, -90000, 0, 5000,
           0, -70000, 0, -70000, 0, 14096,  0, -100000, 0, -40000, 0, 5000,
           0, -100000, 0, -30000, 0, 50000,  0, -100000, 0, -20000, 0, 0},
    // 6, 7: nose bumps (pitch).
    {5096, 5000, 0, 0, 0, 0, 5096,  5000, 0, 0, 0, 0, 10000,  0, 0, 0, 0, 0, 0},
    {9096, 7000, 0, 0, 0, 0, 9096,  4000, 0, 0, 0, 0, 10000,  0, 0, 0, 0, 0, 14096,
           0, 0, 0, 0, 0, 5000,  0, 0, 0, 0, 0, 20000,  0, 0, 0, 0, 0, 0},
    // 8, 9: side swipes yawing the car by about 0.46 and 0.92 while it slides.
    {4096, 4000, -28000, 0, 0, 0, 9096,  4000, -30000, 0, -10000, 0, 5000,
           0, -30000, 0, -10000, 0, 14096,  0, -30000, 0, -10000, 0, 5000,
           0, -30000, 0, -10000, 0, 20000,  0, 0, 0, 0, 0, 0},
    {4096, 4000, -28000, 0, 0, 0, 9096,  4000, -56000, 0, -10000, 0, 5000,
           0, -60000, 0, -10000, 0, 14096,  0, -60000, 0, -10000, 0, 5000,
           0, -30000, 0, -10000, 0, 100000,  0, 0, 0, 0, 0, 0},
    // 10 to 15: props knocked away, tilted, lifted and thrown sideways.
    {20000, 100000, -50000, 0, -180000, 25000, 1000,  100000, -50000, 0, -180000, 25000, 20000,
            100000, -50000, 0, -180000, 0, 0},
    {20000, 100000, -50000, 0, -100000, 25000, 1000,  100000, -50000, 0, -100000, 25000, 20000,
            100000, -50000, 0, -100000, 0, 0},
    {20000, 100000, -50000, 0, -40000, 25000, 1000,  100000, -50000, 0, -40000, 25000, 20000,
            100000, -50000, 0, -40000, 0, 0},
    {20000, 100000, -50000, 0, 0, 25000, 1000,  100000, -50000, 0, 0, 25000, 20000,
            100000, -50000, 0, 0, 0, 0},
    {20000, -100000, -25000, 0, -50000, 35000, 1000,  -120000, -30000, 0, -50000, 35000, 20000,
            -180000, -45000, 0, -50000, 0, 0},
    {15000, -160000, -5000, 0, -50000, 40000, 1000,  -200000, -6000, 0, -50000, 40000, 20000,
            -300000, -7500, 0, -50000, 0, 0},
    // 16, 17: flips; 18, 19: police-car crashes (rig).
    {16},
    {18},
    {59},
    {58},
};
// clang-format on

}  // namespace

// clang-format off
const int TrackObject::CANIMS_LENGTHS[CANIM_COUNT] = {
    30, 30, 48, 1, 1, 36, 18, 36, 36, 36, 18, 18, 18, 18, 18, 18, 1, 1, 1, 1,
};
// clang-format on

namespace {

// The values of a key.
constexpr int KEY_PITCH = 0;
constexpr int KEY_YAW = 1;
constexpr int KEY_ROLL = 2;
constexpr int KEY_SIDE_SPEED = 3;
constexpr int KEY_Y = 4;
constexpr int KEY_DURATION = 5;  // to the next key
// Where every keyframed row starts from.
constexpr int REST_KEY[CANIM_KEY_VALUES] = {};

// The sound groups a crash turns down, and the levels they return to: the engine's group full,
// the others at three quarters.
constexpr int RACE_SOUND_GROUPS = 12;
constexpr int ENGINE_SOUND_GROUP = 3;
constexpr float RACE_GROUP_VOLUME = 0.75f;
constexpr float ENGINE_GROUP_VOLUME = 1.0f;

bool isRigRow(int row) {
    return TrackObject::CANIMS_LENGTHS[row] == 1;
}

int keyCount(int row) {
    return TrackObject::CANIMS_LENGTHS[row] / CANIM_KEY_VALUES;
}

const int* key(int row, int k) {
    return &CANIMS[row][1 + k * CANIM_KEY_VALUES];
}

}  // namespace

void TrackObject::onCollision(TrackObject* other) {
    switch (m_objectType) {
        case TYPE_PLAYER:
            if (m_scene->isSlipstreamBoosting()) m_scene->stopSlipstreaming();
            break;
        case TYPE_ENEMY:
            m_laneHoldTime = ENEMY_HIT_LANE_HOLD;
            break;
        case TYPE_CIVILIAN:
        case TYPE_CIVILIAN_ONCOMING:
        case TYPE_CIVILIAN_PARKED:
        case TYPE_CIVILIAN_PARKED_ONCOMING:
        case TYPE_LATERAL_CIVILIAN:
            // A bounty is paid once: a car already dying scores nothing more.
            if (m_scene->getEventType() == Event::TYPE_BOUNTY && !isDeadOrDying())
                m_scene->addBountyScore(m_objectType);
            m_targetSpeedF = 0;
            m_brakingF = CIV_HIT_BRAKING_F;
            m_brakingIncF = CIV_HIT_BRAKING_INC_F;
            setBraking(true);
            stateTransition(STATE_DYING);
            break;
        default:
            break;
    }
    // A hostile or a rival stops steering through the car it hit.
    if (other && getFlags(FLAG_CAR) && !isPlayerCar() &&
        (getFlags(FLAG_HOSTILE) || m_objectType == TYPE_ENEMY)) {
        const int l = other->m_lateralPosF;
        if (l < m_lateralPosF) {
            m_lateralTargetF = std::max(m_lateralTargetF, l);
        } else {
            m_lateralTargetF = std::min(m_lateralTargetF, l);
        }
    }
    m_timeSinceLastCollision = 0;
    m_latestCollisionObject = other;
}

bool TrackObject::canCollide() {
    if (!isInitialised() || getFlags(FLAG_NO_COLLISION) || m_objectType == TYPE_LINE_MARKER ||
        m_objectType == TYPE_CHOPPER || !isVisible()) {
        return false;
    }
    if (getFlags(FLAG_HOSTILE) && m_state == STATE_DEAD) return false;
    if (m_nodes.length > 0 && m_nodes[0] && !m_nodes[0]->renderingEnabled) return false;
    if (getFlags(FLAG_CAR) && m_carModel && !m_carModel->getVisibilityAll()) return false;
    // A prop that was knocked away is out of the way until it is freed.
    return !(getFlags(FLAG_PROP) && isAnimatingCollision());
}

bool TrackObject::causesSlipstream() {
    if (!getFlags(FLAG_CAR) || isPlayerCar() || m_speedF <= SLIPSTREAM_MIN_SPEED_F ||
        m_direction != DIRECTION_FORWARD) {
        return false;
    }
    if (m_nodes.length > 0) return m_nodes[0] && m_nodes[0]->renderingEnabled;
    return m_carModel && m_carModel->getVisibilityAll();
}

void TrackObject::playBumpAnim(int kind, int side) {
    if (kind < 0 || kind >= CANIM_COUNT) return;
    // Spin-outs and flips run to their end; kinds 0 and 1 may restart themselves.
    const int row = m_collisionAnim;
    if (row == CANIM_SPIN_OUT_A || row == CANIM_SPIN_OUT_B || row == CANIM_FLIP_A || row == CANIM_FLIP_B)
        return;
    if (kind == row && kind > 1) return;
    int stopStart = 0;
    int stopEnd = CANIM_NO_STOP;
    switch (kind) {
        case 1:
            m_collisionBrakingF = BUMPANIM_BUMP_BRAKE;
            break;
        case 2:
            m_collisionBrakingF = BUMPANIM_SLIDE_BRAKE;
            break;
        case CANIM_SPIN_OUT_A:
        case CANIM_SPIN_OUT_B:
            m_collisionBrakingF = BUMPANIM_SPINOUT_BRAKE;
            stopEnd = BUMPANIM_SPINOUT_STOPTIME;
            m_speedF = MathExt::Fmul(m_speedF, BUMPANIM_SPINOUT_BOOST);
            break;
        case 14:
            m_collisionBrakingF = BUMPANIM_PROP_HEAVY_BRAKE;
            break;
        case 15:
            m_collisionBrakingF = BUMPANIM_PROP_HEAVIER_BRAKE;
            break;
        case CANIM_FLIP_A:
        case CANIM_FLIP_B:
            stopStart = stopEnd = BUMPANIM_FLIP_STOPTIME;
            setBoosting(false);
            break;
        case CANIM_COP_CRASH_A:
        case CANIM_COP_CRASH_B:
            stopStart = BUMPANIM_COP_CRASH_STARTBRAKE;
            stopEnd = BUMPANIM_COP_CRASH_STOPTIME;
            break;
        default:
            // A bump on a car already in an animation keeps that animation's braking.
            if (!isAnimatingCollision()) m_collisionBrakingF = 0;
            break;
    }
    startCannedCollision(kind, side, stopStart, stopEnd);
}

void TrackObject::hitObstacle(int side) {
    playBumpAnim(AppEngine::getCanvas()->rand(CANIM_PROP_FIRST, CANIM_PROP_LAST), side);
}

void TrackObject::startDramaticCrash(int kind) {
    m_collisionPitchF = 0;
    m_collisionYawF = 0;
    m_collisionRollF = 0;
    setFlags(FLAG_CRASHING);
    playBumpAnim(kind, 1);
}

void TrackObject::startCannedCollision(int anim, int side, int stopStart, int stopEnd) {
    if (anim < 0 || anim >= CANIM_COUNT) return;
    unsetFlags(FLAG_RIG_COLLISION | FLAG_RECENTERING);
    setFlags(FLAG_CANNED_COLLISION);
    m_collisionAnimTimeF = 0;
    m_collisionAnim = anim;
    m_collisionSide = side;
    m_collisionStopStartF = stopStart;
    m_collisionStopEndF = stopEnd;
    if (isRigRow(anim)) {
        setFlags(FLAG_RIG_COLLISION);
        if (m_carModel) m_carModel->animRigStart(CANIMS[anim][0], RIG_PLAYBACK_RATE);
    }
}

void TrackObject::updateCannedCollision(int dtS) {
    const int row = m_collisionAnim;
    if (row < 0 || row >= CANIM_COUNT) return;
    if (getFlags(FLAG_RIG_COLLISION)) {
        if (m_carModel) {
            if (m_carModel->isAnimRigAnimating()) {
                updateCannedStop(dtS);
                return;
            }
        } else {
            // Without a model there is no rig to wait for: the row lasts until its stop end.
            updateCannedStop(dtS);
            if (m_collisionAnimTimeF < m_collisionStopEndF) return;
        }
        endRigCollision();
        return;
    }
    // Segment k runs from key k - 1 (rest for the first) to key k over the time stored before
    // key k.
    const int t = m_collisionAnimTimeF;
    const int keys = keyCount(row);
    int start = 0;
    for (int k = 0; k < keys; ++k) {
        const int* from = k == 0 ? REST_KEY : key(row, k - 1);
        const int duration = k == 0 ? CANIMS[row][0] : from[KEY_DURATION];
        if (t >= start + duration) {
            start += duration;
            continue;
        }
        const int* to = key(row, k);
        const int f = MathExt::Fdiv(t - start, duration);
        // Mirrored (side 0): yaw, roll and the sideways motion change sides.
        const int mirror = m_collisionSide == 0 ? -1 : 1;
        m_collisionYawF = MathExt::minMaxFactorF(mirror * from[KEY_YAW], mirror * to[KEY_YAW], f);
        m_collisionPitchF = MathExt::minMaxFactorF(from[KEY_PITCH], to[KEY_PITCH], f);
        m_collisionRollF = MathExt::minMaxFactorF(mirror * from[KEY_ROLL], mirror * to[KEY_ROLL], f);
        m_collisionYTransF = MathExt::minMaxFactorF(from[KEY_Y], to[KEY_Y], f);
        const int side = MathExt::Fmul(mirror * to[KEY_SIDE_SPEED], dtS);
        m_lateralPosF += m_direction == DIRECTION_REVERSE ? -side : side;
        updateCannedStop(dtS);
        return;
    }
    endKeyedCollision(key(row, keys - 1));
}

void TrackObject::updateCannedStop(int dtS) {
    const int t = m_collisionAnimTimeF;
    if (m_collisionStopEndF == CANIM_NO_STOP || t < m_collisionStopStartF || m_speedF <= 0) return;
    // The time left at the start of this step: the speed falls in proportion, so it is 0
    // exactly when the animation time reaches the stop end.
    const int left = m_collisionStopEndF - (t - dtS);
    if (left <= dtS) {
        m_speedF = 0;
        return;
    }
    m_speedF = std::max(m_speedF - MathExt::Fmul(m_speedF, MathExt::Fdiv(dtS, left)), 0);
}

void TrackObject::endRigCollision() {
    unsetFlags(FLAG_CANNED_COLLISION);
    startRecentering();
    if (isPlayerCar() && isSpinningOut()) m_blinkTime = BLINK_TIME;
    m_collisionAnim = -1;
    unsetFlags(FLAG_RIG_COLLISION);
    if (MediaManager* media = AppEngine::getCanvas()->getMediaManager()) {
        for (int group = 0; group < RACE_SOUND_GROUPS; ++group)
            media->setGroupVolume(group,
                                  group == ENGINE_SOUND_GROUP ? ENGINE_GROUP_VOLUME : RACE_GROUP_VOLUME);
    }
}

void TrackObject::endKeyedCollision(const int* lastKey) {
    if (getFlags(FLAG_PROP)) {
        destroy();
    } else {
        // Mirrored rows end mirrored, as they played: yaw and roll change sides, pitch does not.
        const int mirror = m_collisionSide == 0 ? -1 : 1;
        m_collisionYawF = mirror * lastKey[KEY_YAW];
        m_collisionPitchF = lastKey[KEY_PITCH];
        m_collisionRollF = mirror * lastKey[KEY_ROLL];
        m_collisionYTransF = lastKey[KEY_Y];
        unsetFlags(FLAG_CANNED_COLLISION);
        startRecentering();
    }
    m_collisionAnim = -1;
}
