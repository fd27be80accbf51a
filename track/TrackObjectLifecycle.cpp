// Road objects: construction, init by type, state transitions, destroy and the attached assets.
#include <algorithm>
#include <climits>

#include "engine/loop/AppEngine.h"
#include "engine/tables/Event.h"
#include "framework/AnimPlayer3D.h"
#include "framework/MathExt.h"
#include "m3g/Node.h"
#include "media/MediaManager.h"
#include "track/CarModel.h"
#include "track/MiniMapNode.h"
#include "track/NonUniformSpline.h"
#include "track/RaceScene.h"
#include "track/TrackObject.h"

namespace {

// Set-up values of the types (16.16).
constexpr int TUTORIAL_ENEMY_TARGET_SPEED_DIFF_F = 122880;  // 1.875
constexpr int TUTORIAL_ENEMY_START_SPEED_DIFF_F = 81920;    // 1.25
constexpr int ENEMY_START_LATERAL_F = -45875;               // -0.7
constexpr int CIV_ACCELERATION_F = 40960;                   // 0.625
// Oncoming traffic uses the negated value, and hostiles also start and cruise in this lane.
constexpr int CIV_LANE_F = 45875;                           // 0.7, traffic's lane
constexpr int CIV_ONCOMING_LATERAL_SPEED_F = 13107;         // 0.2
constexpr int CIV_LATERAL_SPEED_MIN_F = 3 << 16;            // crossing traffic: 3.0 up to 4.0

// Releases every node reference the vector holds.
void releaseNodeRefs(midp::VectorSE<m3g::Node>& refs) {
    // The count is also the loop bound, so the slots are nulled first; clearing the count before
    // this loop would leave the references in place.
    for (int i = 0; i < refs.count; ++i) refs.setElementAt(nullptr, i);
    refs.count = 0;
}

// The current event, or null when the current race names none.
Event* currentEvent(AppEngine& engine) {
    // The type is tested before getCurrentEvent() is reached, so callers have to handle null
    // instead of reading an event that was never chosen.
    return engine.getCurrentEventType() == -1 ? nullptr : &engine.getCurrentEvent();
}

}  // namespace

// The scene is dereferenced here and so must not be null, while its spline may be; tracking then
// simply does not start. The object has no usable type until init() is called.
TrackObject::TrackObject(RaceScene* scene)
    : m_scene(scene), m_nodeRefs(new midp::VectorSE<m3g::Node>(10, 10)), m_miniMapNode(new MiniMapNode()) {
    m_spline = scene->getTrackSpline();
    if (m_spline) m_tracker = m_spline->startTracking();
}

// destroy() goes first because it still calls through m_animPlayer3D, m_carModel and the scene, so
// the scene has to outlive its objects. An object that was already destroyed has TYPE_NONE, so the
// counters keyed on its type are not decreased a second time.
TrackObject::~TrackObject() {
    destroy();
    midp::releaseRef(m_animPlayer3D);
    delete m_miniMapNode;
    releaseNodeRefs(*m_nodeRefs);
    delete m_nodeRefs;
}

// Resets the slot, applies the set-up of the type and then reports the object to the scene's
// counters. Nothing here undoes a previous life: counters and sounds are given back by destroy(),
// so a live object must pass through it before its slot is reused. Returns false for a refused
// type.
bool TrackObject::init(int type) {
    // 1.
    m_objectType = type;
    m_state = STATE_DEFAULT;
    m_stateTime = 0;
    m_lifeTime = 0;
    // 2.
    m_nodes = midp::array<m3g::Node*>();
    // m_nodeRefs holds the references behind the entries of m_nodes, so the two are emptied
    // together.
    releaseNodeRefs(*m_nodeRefs);
    // 3.
    m_appearance = -1;
    m_speedF = 0;
    m_targetSpeedF = 0;
    m_accelerationF = 0;
    m_brakingF = DEFAULT_BRAKING_F;
    m_brakingIncF = DEFAULT_BRAKING_INC_F;
    m_currentBrakingF = -1;  // raw: not braking
    m_boostTimeRemaining = BOOST_TIME_FULL_F;
    m_invTopSpeedF = 0;
    m_direction = DIRECTION_FORWARD;
    m_prevSplineDistanceF = 0;
    m_lateralPosF = 0;
    m_lateralTargetF = 0;
    m_lateralSpeedF = 0;
    m_lateralForceF = 0;
    m_lateralCornerForceF = 0;
    m_leftWallF = 0;
    m_rightWallF = 0;
    m_prevLateralPosF = 0;
    m_randomLaneF = 0;
    m_prevGear = 0;
    m_currentGear = 0;
    // The gear count is kept at 1 or more so that boundGears() can never turn the current gear
    // into -1.
    m_numGears = 1;
    m_gearAccelerations = midp::array<int>();
    m_gearMinSpeeds = midp::array<int>();
    m_gearMaxSpeeds = midp::array<int>();
    // 4.
    m_gearMinSpeedF = 0;
    m_gearMaxSpeedF = 0;
    m_gearChangeTimeF = 0;
    m_currentLapTime = 0;
    m_cumulativeLapTimes = 0;
    m_numLapsCompleted = -1;
    m_racePos = 0;
    m_currentTrackSection = 0;
    m_lastTrackingNode = 0;
    m_distanceFromPlayerF = 0;
    // Must come before the type cases below, which only add their flags with |=; bits left from
    // the last object would otherwise survive.
    m_flags = 0;
    m_actionTimer = 0;
    m_decisionTimer = -1;
    m_difficulty = 0;
    m_swerveSide = 0;
    m_racerProximity = nullptr;
    m_healthPercentageF = FULL_HEALTH_PERCENTAGE;
    // -1 stands for no animation, since 0 is itself a valid row.
    m_collisionAnim = -1;
    m_collisionYawF = 0;
    m_collisionPitchF = 0;
    m_collisionRollF = 0;
    m_collisionYTransF = 0;
    m_collisionAnimTimeF = 0;
    m_collisionStopStartF = 0;
    m_collisionStopEndF = 0;
    m_collisionSide = 0;
    m_ragdollYawF = 0;
    m_yawTarget = 0;
    m_cornerRollF = 0;
    m_rollOffset = 0;
    m_rollSlope = 0;
    m_rollSteer = 0;
    m_steeringYawF = 0;
    m_targetOffsetF = 0;
    m_objectRefId = -1;
    m_objectYaw = 0;
    m_speedUpTime = 0;
    // Everything else (collision history, proximity times, AI parameters, boost and siren
    // timers, the horn) keeps its value from the slot's last object.
    resetWalls();
    m_playerCar = m_scene->getPlayerCar();

    // Types outside the table read nothing of it.
    if (type < 0 || type >= TYPE_COUNT || type == TYPE_REFUSED) {
        // The type is already stored at this point, and destroy() sets it back to TYPE_NONE. No
        // scene counter has been increased yet, so there is none to balance.
        destroy();
        return false;
    }

    AppEngine& engine = *AppEngine::getCanvas();
    // Damage taken is divided by the objects table's health value; 0 is indestructible. A
    // table without the row counts the object as of health 1.0. The smallest values give a
    // factor beyond the int range, held at its top (the table refuses negative values).
    const int health = type < engine.getNumObjectTypes() ? engine.getObjectHealthMultiplier(type) : 1 << 16;
    // Worked in 64 bits because the numerator does not fit an int. Health 1.0 (65536) gives 65535,
    // just under 1.0; health 2.0 (131072) gives 32767, about half the damage. A raw health of 2
    // still fits with 2147450880, and only a raw 1 is held at INT_MAX.
    m_healthMultiplierF =
        health <= 0 ? 0 : static_cast<int>(std::min<long long>((0xFFFFLL << 16) / health, INT_MAX));

    if (type == TYPE_PLACED_COP) {
        // Both the member and the local change, so the switch below and the later destroy() treat
        // the car as an ordinary TYPE_COP and the cop counter stays balanced.
        m_objectType = type = TYPE_COP;
        m_proximityTime = 0;
        crossedLine();
    }
    switch (type) {
        case TYPE_PLAYER: {
            m_flags |= FLAG_CAR | FLAG_VISIBLE;
            const Event* event = currentEvent(engine);
            // In a hot-car event the player drives the event's car instead of their own active
            // one. This has to be settled before loadPlayerSounds(), which picks the engine
            // samples by m_appearance.
            m_appearance = event && event->m_type == Event::TYPE_HOT_CAR ? event->m_hotCarIndex
                                                                         : engine.rmsGetActiveCarIndex();
            loadPlayerSounds();
            // The pointer fetched from the scene above may be null or another object, so the
            // player's car refers to itself.
            m_playerCar = this;
            break;
        }
        case TYPE_TUTORIAL_ENEMY: {
            m_flags |= FLAG_CAR | FLAG_RACER | FLAG_AI_DECISION;
            const int playerSpeed = m_playerCar ? m_playerCar->m_speedF : 0;
            // Starts a little faster than the player and pulls away further: with the player at
            // 10.0 it begins at 11.25 and aims for 11.875. Without a player car the base is 0.
            m_targetSpeedF = playerSpeed + TUTORIAL_ENEMY_TARGET_SPEED_DIFF_F;
            m_speedF = playerSpeed + TUTORIAL_ENEMY_START_SPEED_DIFF_F;
            break;
        }
        case TYPE_ENEMY:
            m_flags |= FLAG_CAR | FLAG_RACER | FLAG_AI_DECISION | FLAG_AI_SPEEDUP;
            m_laneHoldTime = engine.rand(2000, 3000);
            m_lateralPosF = ENEMY_START_LATERAL_F;
            m_speedUpTime = ENEMY_SPEEDUP_TIME;
            // The raw "not braking" marker doubled (-2): the rivals' braking was tuned with it.
            m_brakingF = m_currentBrakingF * 2;
            break;
        case TYPE_NETWORK_ENEMY:
            m_flags |= FLAG_CAR | FLAG_RACER;
            break;
        case TYPE_CIVILIAN:
        case TYPE_CIVILIAN_ONCOMING:
            m_flags |= FLAG_CAR | FLAG_DESPAWN | FLAG_AI_DECISION | FLAG_RAGDOLL;
            m_appearance = getRandomCivilianAppearance();
            // Traffic starts already moving at its target speed. The same value serves as the gear
            // limit, which would otherwise stay at the 0 from the reset until gear data arrived.
            m_targetSpeedF = m_speedF = m_gearMaxSpeedF = CIV_MAX_SPEED_LEFT_F;
            m_accelerationF = CIV_ACCELERATION_F;
            m_actionTimer = CIV_ACTION_TIME;
            if (type == TYPE_CIVILIAN) {
                m_lateralPosF = m_lateralTargetF = CIV_LANE_F;
                m_brakingF = CIV_DEFAULT_BRAKING_INIT_F;
                m_brakingIncF = CIV_DEFAULT_BRAKING_INC_F;
            } else {
                // Oncoming cars keep the default braking pair from the reset; only the cars in the
                // player's direction get the civilian values.
                m_direction = DIRECTION_REVERSE;
                m_lateralPosF = m_lateralTargetF = -CIV_LANE_F;
                m_lateralSpeedF = CIV_ONCOMING_LATERAL_SPEED_F;
            }
            break;
        case TYPE_CIVILIAN_PARKED:
        case TYPE_CIVILIAN_PARKED_ONCOMING:
            // Parked cars get no AI flag and keep the zero speeds of the reset. They are also left
            // out of the traffic counts, both at the end of init() and in destroy().
            m_flags |= FLAG_CAR | FLAG_DESPAWN | FLAG_RAGDOLL;
            m_appearance = getRandomCivilianAppearance();
            m_brakingF = CIV_DEFAULT_BRAKING_INIT_F;
            m_brakingIncF = CIV_DEFAULT_BRAKING_INC_F;
            if (type == TYPE_CIVILIAN_PARKED_ONCOMING) m_direction = DIRECTION_REVERSE;
            break;
        case TYPE_LATERAL_CIVILIAN:
            m_flags |= FLAG_CAR | FLAG_DESPAWN | FLAG_AI_DECISION | FLAG_RAGDOLL;
            m_appearance = getRandomCivilianAppearance();
            // 3.0 plus a uniform draw of 0..65534: from 3.0 up to just under 4.0.
            m_lateralSpeedF = CIV_LATERAL_SPEED_MIN_F + engine.rand(0, 0xFFFE);
            m_direction = DIRECTION_CROSS_270;
            m_brakingF = CIV_DEFAULT_BRAKING_INIT_F;
            m_brakingIncF = CIV_DEFAULT_BRAKING_INC_F;
            // Crossing cars have no speed along the road, only the lateral one drawn above.
            m_targetSpeedF = 0;
            m_gearMaxSpeedF = CIV_MAX_SPEED_LEFT_F;
            m_accelerationF = CIV_ACCELERATION_F;
            break;
        case TYPE_CHOPPER:
            // Written directly, as stateTransition() has no special step for this state and the
            // state time is already 0.
            m_state = STATE_CHOPPER;
            break;
        case TYPE_COP:
            m_flags |= FLAG_CAR | FLAG_POLICE_LIGHTS | FLAG_AI_DECISION | FLAG_CROSSED_LINE | FLAG_HOSTILE;
            m_scene->increaseCopCounter();
            m_appearance = COP_APPEARANCE;
            // This is null when there is no player car; updateTypeAttacker() then holds the
            // hostile in STATE_CRUISE.
            m_targetCar = m_playerCar;
            initHostile();
            loadPoliceSounds();
            stateTransition(STATE_CRUISE);
            break;
        case TYPE_SPARKS:
            m_flags |= FLAG_NO_COLLISION;
            break;
        default:
            if (type >= TYPE_ATTACKER_FIRST && type <= TYPE_ATTACKER_LAST) {
                m_flags |= FLAG_CAR | FLAG_AI_DECISION | FLAG_CROSSED_LINE | FLAG_HOSTILE;
                m_proximityTime = 0;
                m_targetCar = m_playerCar;
                // A type beyond the objects table has no row to read, so its appearance stays at
                // -1. Unlike police cars, attackers use neither the cop counter nor the police
                // sounds.
                m_appearance = type < engine.getNumObjectTypes() ? engine.getObjectCarType(type) : -1;
                initHostile();
                stateTransition(STATE_CRUISE);
            } else if ((type >= TYPE_PROP_FIRST && type <= TYPE_PROP_LAST) || type == TYPE_LINE_MARKER) {
                m_flags |= FLAG_PROP;
                m_speedF = 0;
            }
            break;
    }

    // destroy() walks the same chain of types to take these counts back, so a change to one must
    // be made in the other.
    if (type == TYPE_CIVILIAN || type == TYPE_CIVILIAN_ONCOMING) {
        m_scene->incCivCount();
    } else if (type == TYPE_LATERAL_CIVILIAN) {
        m_scene->incLatCivCount();
    } else if (isRacer()) {
        m_scene->incRacerCount();
    }
    return true;
}

void TrackObject::initHostile() {
    m_lateralPosF = m_lateralTargetF = CIV_LANE_F;
    m_brakingF = COP_DEFAULT_BRAKING_F;
    // Factor 0 selects the first argument, so both lunge values are the easy ones. The event's
    // skill enters through m_aggressionF alone.
    m_lungeBrakingF = MathExt::minMaxFactorF(COP_STOPPING_EASY_F, COP_STOPPING_HARD_F, 0);
    m_lungeBrakingIncF = MathExt::minMaxFactorF(COP_STOP_INC_EASY_F, COP_STOP_INC_HARD_F, 0);
    const Event* event = currentEvent(*AppEngine::getCanvas());
    // Clamped to 0..1.0 because canAttackTargetCar() interpolates with it, and a larger value
    // would push the tailing time below its minimum. A skill of 0.5 gives 1750 ms; no event counts
    // as 0 and gives 3000 ms.
    m_aggressionF = std::clamp(event ? event->m_hostileSkill : 0, 0, 1 << 16);
}

void TrackObject::stateTransition(short state) {
    // Restarting the time on entry makes the wreck's removal delay count from STATE_DEAD and not
    // from the crash.
    m_stateTime = 0;
    // m_state still holds the old state here, as it is overwritten last. Leaving the tail clears
    // the timer tested by canAttackTargetCar(), so after a ram the target must stay in range for
    // the full tailing time again.
    if (m_state == STATE_TAIL) m_proximityTime = 0;
    switch (state) {
        case STATE_CRUISE:
            m_targetSpeedF = CIV_MAX_SPEED_LEFT_F;
            m_lateralTargetF = CIV_LANE_F;
            break;
        case STATE_DEAD:
            m_speedF = 0;
            // Aiming at its own position keeps the wreck from steering on towards an old target.
            m_lateralTargetF = m_lateralPosF;
            break;
        case STATE_TAIL:
            // Taken once on entry, whereas STATE_RAM follows the target's position on each update
            // while its ram time runs.
            if (m_targetCar) m_lateralTargetF = m_targetCar->m_lateralPosF;
            break;
        case STATE_RAM:
            m_ramTime = 0;
            break;
        default:
            break;
    }
    m_state = state;
}

// Ends the object's life but leaves the slot usable for another init(). The counters and sounds
// are chosen by type, so they are handled before the type and flags are cleared.
void TrackObject::destroy() {
    if (m_animPlayer3D) {
        m_animPlayer3D->setAnimating(false);
        m_animPlayer3D->setAnimTime(0);
    }
    if (m_carModel) m_carModel->animRigReset();
    if (m_objectType == TYPE_CIVILIAN || m_objectType == TYPE_CIVILIAN_ONCOMING) {
        m_scene->decCivCount();
    } else if (m_objectType == TYPE_LATERAL_CIVILIAN) {
        m_scene->decLatCivCount();
    } else if (isRacer()) {
        m_scene->decRacerCount();
    }
    if (m_objectType == TYPE_COP) {
        m_scene->decreaseCopCounter();
        unloadPoliceSounds();
    }
    if (m_objectType == TYPE_PLAYER) freePlayerSounds();
    m_objectType = TYPE_NONE;
    m_state = STATE_DEFAULT;
    m_flags = 0;
    m_latestCollisionObject = nullptr;
    // Called last, so the scene sees an object that already has TYPE_NONE and no flags.
    m_scene->destroyTrackObjectAssets(this);
}

void TrackObject::loadPlayerSounds() {
    AppEngine& engine = *AppEngine::getCanvas();
    MediaManager* media = engine.getMediaManager();
    if (!media) return;
    // A car index outside the car table (no car owned) has no engine samples.
    if (m_appearance >= 0 && m_appearance < engine.getNumCars()) {
        media->loadMedia(SOUND_GROUP_CAR, engine.getCarEngineSoundHi(m_appearance), 1);
        media->loadMedia(SOUND_GROUP_CAR, engine.getCarEngineSoundMed(m_appearance), 1);
        media->loadMedia(SOUND_GROUP_CAR, engine.getCarEngineSoundLo(m_appearance), 1);
    }
    media->loadMedia(SOUND_GROUP_CAR, SOUND_TURBO_LOOP, 1);
    media->loadMedia(SOUND_GROUP_CAR, SOUND_GEAR_UP, 1);
    media->loadMedia(SOUND_GROUP_CAR, SOUND_GEAR_DOWN, 1);
}

// Mirrors loadPlayerSounds() sample by sample, including the range check. It relies on
// m_appearance being the value used for loading, so it must run before init() resets that to -1.
void TrackObject::freePlayerSounds() {
    AppEngine& engine = *AppEngine::getCanvas();
    MediaManager* media = engine.getMediaManager();
    if (!media) return;
    if (m_appearance >= 0 && m_appearance < engine.getNumCars()) {
        media->freeMedia(SOUND_GROUP_CAR, engine.getCarEngineSoundHi(m_appearance));
        media->freeMedia(SOUND_GROUP_CAR, engine.getCarEngineSoundMed(m_appearance));
        media->freeMedia(SOUND_GROUP_CAR, engine.getCarEngineSoundLo(m_appearance));
    }
    media->freeMedia(SOUND_GROUP_CAR, SOUND_TURBO_LOOP);
    media->freeMedia(SOUND_GROUP_CAR, SOUND_GEAR_UP);
    media->freeMedia(SOUND_GROUP_CAR, SOUND_GEAR_DOWN);
}

void TrackObject::setCarModel(CarModel* model) {
    // The old model is switched off before assignRef(), which may drop the last reference to it.
    // Passing null just detaches the model, and passing the same one again leaves it active.
    if (m_carModel) m_carModel->setActive(false);
    midp::assignRef(m_carModel, model);
    if (m_carModel) m_carModel->setActive(true);
}

void TrackObject::setAnimPlayer3D(AnimPlayer3D* player) {
    midp::assignRef(m_animPlayer3D, player);
}

void TrackObject::setNodes(const midp::array<m3g::Node*>& nodes) {
    m_nodes = nodes;
    releaseNodeRefs(*m_nodeRefs);
    for (int i = 0; i < m_nodes.length; ++i) m_nodeRefs->addElement(m_nodes[i]);
}

// Needs init() first, because the object type decides whether the gears are doubled.
void TrackObject::setGearData(const midp::array<int>& accelerations, const midp::array<int>& minSpeeds,
                              const midp::array<int>& maxSpeeds) {
    if (m_objectType == TYPE_TUTORIAL_ENEMY) {
        // The tutorial rival drives on doubled gears: each copy over its own length.
        m_gearAccelerations = AppEngine::copyArray(accelerations);
        m_gearMinSpeeds = AppEngine::copyArray(minSpeeds);
        m_gearMaxSpeeds = AppEngine::copyArray(maxSpeeds);
        for (midp::array<int>* a : {&m_gearAccelerations, &m_gearMinSpeeds, &m_gearMaxSpeeds}) {
            // Writes into the arrays, hence the copies: the caller's gear data keeps its values. A
            // top speed of 3.0 becomes 6.0, and accelerations double as well.
            for (int i = 0; i < a->length; ++i) (*a)[i] = MathExt::Fmul((*a)[i], 2 << 16);
        }
    } else {
        m_gearAccelerations = accelerations;
        m_gearMinSpeeds = minSpeeds;
        m_gearMaxSpeeds = maxSpeeds;
    }
    // Has to precede applyGearLimits(), since it may lower m_currentGear to one that the new
    // arrays contain.
    boundGears();
    applyGearLimits(m_currentGear);
}

void TrackObject::setNumGears(int gears) {
    m_numGears = std::max(gears, 1);
    boundGears();
}

void TrackObject::boundGears() {
    // Either call may come first: the count is bounded once the arrays are there, and the
    // inverse top speed follows both (0 without gear data).
    const int common = std::min({m_gearAccelerations.length, m_gearMinSpeeds.length, m_gearMaxSpeeds.length});
    // The shortest array decides: 6 gears with arrays of 5, 5 and 4 entries become 4, and a
    // current gear of 5 drops to 3. With no data yet the count is left as it is.
    if (common > 0) m_numGears = std::min(m_numGears, common);
    if (m_currentGear >= m_numGears) m_currentGear = m_numGears - 1;
    const int top = getTopGearMaxSpeed();
    // The zero test avoids a division by zero. A top speed of 4.0 gives 0.25 (16384).
    m_invTopSpeedF = top == 0 ? 0 : MathExt::Fdiv(1 << 16, top);
}

void TrackObject::applyGearLimits(int gear) {
    // An index missing from any of the arrays leaves the present limits untouched, so the values
    // init() gave to traffic survive when there is no gear table.
    if (gear < 0 || gear >= m_gearAccelerations.length || gear >= m_gearMinSpeeds.length ||
        gear >= m_gearMaxSpeeds.length) {
        return;
    }
    m_accelerationF = m_gearAccelerations[gear];
    m_gearMinSpeedF = m_gearMinSpeeds[gear];
    m_gearMaxSpeedF = m_gearMaxSpeeds[gear];
}
