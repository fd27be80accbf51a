#pragma once

#include "runtime/util/VectorSE.h"
#include "runtime/util/array.h"

class AnimPlayer3D;
class AnimationManager3D;
class CarModel;
class MiniMapNode;
class NonUniformSpline;
class RaceScene;
namespace m3g {
class Node;
}  // namespace m3g

// One object on the road during a race: the player's car, a rival, traffic, police, the
// helicopter, a roadside prop, sparks or a line marker. The race scene owns 40 of them (slots 0
// to 39) for its lifetime and reuses them: init turns a free slot (type -1) into an object of a
// type, destroy frees it again. The type selects the per-frame behaviour, the flag bits the
// physics that apply.
//
// Positions are a distance along the race's spline plus a signed lateral offset from its centre
// line (positive to the right). Numbers are 16.16 fixed point unless they count milliseconds;
// speeds are world units per second, angles radians unless a name ends in x.
//
// The class is split by concern: TrackObjectLifecycle.cpp (construction, init, states, destroy,
// assets), TrackObjectAccessors.cpp (queries), TrackObjectSpeed.cpp (speed and gears),
// TrackObjectUpdate.cpp (the frame step), TrackObjectMotion.cpp (motion along the spline),
// TrackObjectLighting.cpp (the track's light on a car), TrackObjectNodes.cpp (scene nodes and
// mini-map marker), TrackObjectAI.cpp, TrackObjectHostiles.cpp,
// TrackObjectCollisions.cpp and TrackObjectSounds.cpp.
class TrackObject {
public:
    // ---- object types (also the row of the engine's objects table)
    static constexpr int TYPE_NONE = -1;  // a free slot
    static constexpr int TYPE_PLAYER = 0;
    static constexpr int TYPE_TUTORIAL_ENEMY = 1;
    static constexpr int TYPE_UNUSED = 2;  // accepted, set up as nothing
    static constexpr int TYPE_ENEMY = 3;
    static constexpr int TYPE_NETWORK_ENEMY = 4;  // placed from outside, does not drive by itself
    static constexpr int TYPE_CIVILIAN = 5;
    static constexpr int TYPE_CIVILIAN_ONCOMING = 6;
    static constexpr int TYPE_CIVILIAN_PARKED = 7;
    static constexpr int TYPE_CIVILIAN_PARKED_ONCOMING = 8;
    static constexpr int TYPE_LATERAL_CIVILIAN = 9;  // cross traffic at an intersection
    static constexpr int TYPE_CHOPPER = 10;
    static constexpr int TYPE_COP = 11;
    static constexpr int TYPE_PLACED_COP = 12;  // from an event's object list; becomes a cop
    static constexpr int TYPE_ATTACKER_FIRST = 13;
    static constexpr int TYPE_ATTACKER_LAST = 18;
    static constexpr int TYPE_PROP_FIRST = 19;
    static constexpr int TYPE_PROP_LAST = 41;
    static constexpr int TYPE_REFUSED = 42;  // init refuses it
    static constexpr int TYPE_SPARKS = 43;
    static constexpr int TYPE_LINE_MARKER = 44;
    static constexpr int TYPE_COUNT = 45;

    // ---- flag bits
    static constexpr int FLAG_CAR = 0x1;                   // speed, gears, lateral motion, wheels, lighting
    static constexpr int FLAG_DESPAWN = 0x2;               // freed when far from the player; no gear changes
    static constexpr int FLAG_POLICE_LIGHTS = 0x4;         // light bar; police in hot-car events
    static constexpr int FLAG_RACER = 0x8;                 // counts as a racer
    static constexpr int FLAG_PROP = 0x10;                 // roadside prop
    static constexpr int FLAG_VISIBLE = 0x40;              // drawn and collidable
    static constexpr int FLAG_AI_DECISION = 0x80;          // runs the decision countdown
    static constexpr int FLAG_AI_SPEEDUP = 0x100;          // rival's initial speed-up
    static constexpr int FLAG_ACCELERATING = 0x200;        // player input
    static constexpr int FLAG_BRAKING = 0x400;             // player input or an AI slow-down
    static constexpr int FLAG_OFF_TRACK = 0x800;           // beyond the road's edge
    static constexpr int FLAG_FAR_OFF_TRACK = 0x1000;      // beyond the player's hard limit
    static constexpr int FLAG_BOOSTING = 0x2000;           // nitro on
    static constexpr int FLAG_FINISHED = 0x4000;           // finished the race
    static constexpr int FLAG_PROXIMITY = 0x8000;          // something was recorded close this frame
    static constexpr int FLAG_COLLIDING = 0x10000;         // in contact this frame
    static constexpr int FLAG_CRASHING = 0x20000;          // dramatic crash, or a police car that died
    static constexpr int FLAG_CANNED_COLLISION = 0x40000;  // a canned collision animation plays
    static constexpr int FLAG_RECENTERING = 0x80000;       // straightening after an animation
    static constexpr int FLAG_IN_PURSUIT = 0x200000;       // registered as a pursuer
    static constexpr int FLAG_NO_COLLISION = 0x400000;     // never collides
    static constexpr int FLAG_RAGDOLL = 0x800000;          // traffic that spins freely after a hit
    static constexpr int FLAG_ATTACKER_LUNGE = 0x1000000;  // cleared each hostile step, never set
    static constexpr int FLAG_RANDOM_LANE = 0x2000000;     // a rival holds a random lane
    static constexpr int FLAG_RIG_COLLISION = 0x4000000;   // the collision plays on the anim rig
    static constexpr int FLAG_CROSSED_LINE = 0x8000000;    // has crossed the start line
    static constexpr int FLAG_JUST_COLLIDED = 0x10000000;  // first frame of a contact
    static constexpr int FLAG_HOSTILE = 0x20000000;        // police and attacker cars

    // ---- states of the hostile state machine (4 and 5 are not used)
    static constexpr short STATE_DEFAULT = 0;  // every object without a state machine
    static constexpr short STATE_IDLE = 1;
    static constexpr short STATE_CRUISE = 2;
    static constexpr short STATE_CHASE = 3;
    static constexpr short STATE_DYING = 6;
    static constexpr short STATE_DEAD = 7;
    static constexpr short STATE_TAIL = 8;
    static constexpr short STATE_RAM = 9;
    static constexpr short STATE_CHOPPER = 10;

    // ---- directions of travel
    static constexpr int DIRECTION_FORWARD = 0;
    static constexpr int DIRECTION_REVERSE = 1;    // backwards along the spline
    static constexpr int DIRECTION_CROSS_90 = 2;   // crossing toward negative lateral offsets
    static constexpr int DIRECTION_CROSS_270 = 3;  // crossing toward positive lateral offsets
    static constexpr int DIRECTION_FIXED_YAW = 4;  // facing the object yaw

    // ---- tuning (16.16; times in ms)
    static constexpr int FULL_HEALTH_PERCENTAGE = 100 << 16;
    static constexpr int DEFAULT_BRAKING_F = 6 << 16;
    static constexpr int DEFAULT_BRAKING_INC_F = 1 << 16;
    static constexpr int BOOST_TIME_FULL_F = 3 << 16;  // one player boost: 3 seconds
    static constexpr int DEFAULT_WALL_F = 135658;      // walls at +-2.07
    static constexpr int ENEMY_SPEEDUP_TIME = 2000;
    static constexpr int CIV_MAX_SPEED_LEFT_F = 245760;  // 3.75
    static constexpr int CIV_ACTION_TIME = 3000;
    static constexpr int CIV_DEFAULT_BRAKING_INIT_F = 5 << 16;
    static constexpr int CIV_DEFAULT_BRAKING_INC_F = 8 << 16;
    static constexpr int COP_DEFAULT_BRAKING_F = 10 << 16;
    static constexpr int COP_STOPPING_EASY_F = 19660;  // 0.3
    static constexpr int COP_STOPPING_HARD_F = 5 << 16;
    static constexpr int COP_STOP_INC_EASY_F = 0;
    static constexpr int COP_STOP_INC_HARD_F = 32768;  // 0.5
    static constexpr int COP_APPEARANCE = 20;          // the police car of the car tables
    // Speed and gears.
    static constexpr int BRAKING_BOOST_CREEP_F = 40960;  // 0.625
    static constexpr int OFFTRACK_MIN_SPEED_F = 286720;  // 4.375
    static constexpr int DEFAULT_POST_BOOST_SLOWING_F = 1 << 16;
    static constexpr int GEARCHANGE_DELAY_TIME_F = 3275;  // 0.05 s held before an upshift
    // Speeds and flags of the car rig's animation windows.
    static constexpr int FROM_SLOW_SPEED = 163840;  // 2.5
    static constexpr int TO_FAST_SPEED = 614400;    // 9.375
    // Mini-map marker colours.
    static constexpr unsigned MINIMAP_PLAYER_COLOR = 0xFF00FFB6;
    static constexpr unsigned MINIMAP_RIVAL_COLOR = 0xFFEEEE00;
    static constexpr unsigned MINIMAP_HOSTILE_COLOR = 0xFFEE1200;  // tutorial and network rivals too
    static constexpr unsigned MINIMAP_COP_COLOR = 0xFF06AED2;
    static constexpr unsigned MINIMAP_COP_FLASH_COLOR = 0xFFFF0000;  // the first 100 ms of a cycle
    // Motion.
    static constexpr int BLINK_TIME = 1080;              // three blink cycles after a crash or spin-out
    static constexpr int OFF_TRACK_F = 89784;            // the road's edge, 1.37
    static constexpr int SPLINE_SPEED_FACTOR_F = 58982;  // 0.9 of the speed moves along the spline
    // The car tables' civilian cars.
    static constexpr int CIVILIAN_CARS[4] = {25, 23, 22, 24};
    // The media group of the player car's engine and gear sounds, and those sounds.
    static constexpr int SOUND_GROUP_CAR = 3;
    static constexpr int SOUND_TURBO_LOOP = 49;
    static constexpr int SOUND_GEAR_UP = 47;
    static constexpr int SOUND_GEAR_DOWN = 48;

    // A free slot on the scene's spline, with a tracker of its own for its lifetime.
    explicit TrackObject(RaceScene* scene);
    virtual ~TrackObject();
    TrackObject(const TrackObject&) = delete;
    TrackObject& operator=(const TrackObject&) = delete;

    // ---- lifecycle (TrackObjectLifecycle.cpp)

    // Turns the slot into an object of the type; types 42 and outside 0..44 free the slot and
    // return false. A placed cop (12) becomes a cop (11).
    bool init(int type);
    // Frees the slot: counters of the scene given back, sounds freed, assets released.
    void destroy();
    void stateTransition(short state);
    void startDying() { stateTransition(STATE_DYING); }

    // The model (counted; the old one is made inactive and released, the new one active).
    void setCarModel(CarModel* model);
    // The keyframe player of a non-car object (counted).
    void setAnimPlayer3D(AnimPlayer3D* player);
    // Shares the array's storage and takes one counted reference to each node.
    void setNodes(const midp::array<m3g::Node*>& nodes);
    // One entry per gear in each array; the tutorial rival takes doubled copies. The current
    // gear's limits and the inverse top speed follow.
    void setGearData(const midp::array<int>& accelerations, const midp::array<int>& minSpeeds,
                     const midp::array<int>& maxSpeeds);
    // At least 1, and bounded by the gear arrays' common length once they are set.
    void setNumGears(int gears);
    // The car table's body roll parameters of the car.
    void setRollOffset(int offset) { m_rollOffset = offset; }
    void setRollSlope(int slope) { m_rollSlope = slope; }
    void setRollSteer(int steer) { m_rollSteer = steer; }

    // ---- flags and simple queries (TrackObjectAccessors.cpp)

    bool getFlags(int mask) const { return (m_flags & mask) != 0; }
    bool getNotFlags(int mask) const { return (m_flags & mask) == 0; }
    void setFlags(int mask) { m_flags |= mask; }
    void unsetFlags(int mask) { m_flags &= ~mask; }
    void setVisible(bool visible) { visible ? setFlags(FLAG_VISIBLE) : unsetFlags(FLAG_VISIBLE); }
    bool isVisible() const { return getFlags(FLAG_VISIBLE); }
    void setAccelerating(bool on) { on ? setFlags(FLAG_ACCELERATING) : unsetFlags(FLAG_ACCELERATING); }
    bool isAccelerating() const { return getFlags(FLAG_ACCELERATING); }
    void setBraking(bool on) { on ? setFlags(FLAG_BRAKING) : unsetFlags(FLAG_BRAKING); }
    bool isBraking() const { return getFlags(FLAG_BRAKING); }
    void crossedLine() { setFlags(FLAG_CROSSED_LINE); }
    void setFinishedRace() { setFlags(FLAG_FINISHED); }
    bool hasFinishedRace() const { return getFlags(FLAG_FINISHED); }
    bool isCrashing() const { return getFlags(FLAG_CRASHING); }
    bool isBoosting() const { return getFlags(FLAG_BOOSTING); }
    void turnBoostOn() { setFlags(FLAG_BOOSTING); }
    bool isAnimatingCollision() const { return getFlags(FLAG_CANNED_COLLISION); }
    bool isAnimatingRearSpinOutOrSlide() const;
    bool isSpinningOut() const { return m_collisionAnim == 3 || m_collisionAnim == 4; }
    bool isAIActive() const { return getNotFlags(FLAG_CANNED_COLLISION | FLAG_RECENTERING); }
    // True: JUST_COLLIDED only when the previous frame was not colliding; COLLIDING set.
    // False: both cleared.
    void setColliding(bool colliding);
    bool isColliding() const { return getFlags(FLAG_COLLIDING); }
    bool justCollided() const { return getFlags(FLAG_JUST_COLLIDED); }
    void startRecentering();
    bool isDeadOrDying() const { return m_state == STATE_DYING || m_state == STATE_DEAD; }
    short getState() const { return m_state; }
    int getObjectType() const { return m_objectType; }
    bool isInitialised() const { return m_objectType != TYPE_NONE; }
    bool isPlayerCar() const { return m_objectType == TYPE_PLAYER; }
    bool isRacer() const { return m_objectType == TYPE_PLAYER || getFlags(FLAG_RACER); }
    static bool isCivilian(int type) {
        return type == TYPE_CIVILIAN || type == TYPE_CIVILIAN_ONCOMING || type == TYPE_LATERAL_CIVILIAN;
    }
    static bool isOppositeDirection(const TrackObject* a, const TrackObject* b);
    static int getRandomCivilianAppearance();

    int getID() const { return m_id; }
    void setID(int id) { m_id = id; }
    int getAppearance() const { return m_appearance; }
    void setAppearance(int appearance) { m_appearance = appearance; }
    int getDirection() const { return m_direction; }
    void setDirection(int direction) { m_direction = direction; }
    short getObjectRefId() const { return m_objectRefId; }
    void setObjectRefId(short id) { m_objectRefId = id; }
    int getObjectYaw() const { return m_objectYaw; }
    void setObjectYaw(int yaw) { m_objectYaw = yaw; }
    TrackObject* getTargetCar() const { return m_targetCar; }
    void setTargetCar(TrackObject* car) { m_targetCar = car; }
    MiniMapNode* getMiniMapNode() const { return m_miniMapNode; }
    CarModel* getCarModel() const { return m_carModel; }
    AnimPlayer3D* getAnimPlayer3D() const { return m_animPlayer3D; }
    const midp::array<m3g::Node*>& getNodes() const { return m_nodes; }
    NonUniformSpline* getSpline() const { return m_spline; }
    int getRacePos() const { return m_racePos; }
    void setRacePos(int pos) { m_racePos = pos; }
    int getCurrentLapTime() const { return m_currentLapTime; }
    void setCurrentLapTime(int ms) { m_currentLapTime = ms; }
    int getCumulativeLapTimes() const { return m_cumulativeLapTimes; }
    void setCumulativeLapTimes(int ms) { m_cumulativeLapTimes = ms; }
    int getNumLapsCompleted() const { return m_numLapsCompleted; }
    void setNumLapsCompleted(int laps) { m_numLapsCompleted = laps; }
    void incNumLapsCompleted() { ++m_numLapsCompleted; }
    int getCurrentGear() const { return m_currentGear; }
    int getNumGears() const { return m_numGears; }
    int getCollisionAnim() const { return m_collisionAnim; }
    TrackObject* getLatestCollisionObject() const { return m_latestCollisionObject; }
    int getTimeSinceLastCollision() const { return m_timeSinceLastCollision; }
    int getDifficulty() const { return m_difficulty; }
    int getStateTime() const { return m_stateTime; }
    int getLifeTime() const { return m_lifeTime; }
    int getCopDotTime() const { return m_copDotTime; }
    signed char getCurrentTrackSection() const { return m_currentTrackSection; }
    void setCurrentTrackSection(signed char section) { m_currentTrackSection = section; }
    int getBlinkTime() const { return m_blinkTime; }
    int getProximityTime() const { return m_proximityTime; }
    int getAggressionF() const { return m_aggressionF; }

    int getSpeedF() const { return m_speedF; }
    void setSpeedF(int speed) { m_speedF = speed; }
    int getTargetSpeedF() const { return m_targetSpeedF; }
    void setTargetSpeedF(int speed) { m_targetSpeedF = speed; }
    int getLateralPosF() const { return m_lateralPosF; }
    void setLateralPosF(int lateral) { m_lateralPosF = lateral; }
    int getLateralTargetF() const { return m_lateralTargetF; }
    void setLateralTargetF(int lateral) { m_lateralTargetF = lateral; }
    int getLateralSpeedF() const { return m_lateralSpeedF; }
    void setLateralSpeedF(int speed) { m_lateralSpeedF = speed; }
    int getLateralForceF() const { return m_lateralForceF; }
    void setLateralForceF(int force) { m_lateralForceF = force; }
    int getLateralCornerForceF() const { return m_lateralCornerForceF; }
    void setLateralCornerForceF(int force) { m_lateralCornerForceF = force; }
    int getLeftWallF() const { return m_leftWallF; }
    void setLeftWall(int wall) { m_leftWallF = wall; }
    int getRightWallF() const { return m_rightWallF; }
    void setRightWall(int wall) { m_rightWallF = wall; }
    int getCornerRollF() const { return m_cornerRollF; }
    int getHealthPercentageF() const { return m_healthPercentageF; }
    int getHealthMultiplierF() const { return m_healthMultiplierF; }
    int getBoostTimeRemaining() const { return m_boostTimeRemaining; }
    int getCollisionPitchF() const { return m_collisionPitchF; }
    int getCollisionRollF() const { return m_collisionRollF; }
    int getCollisionYTransF() const { return m_collisionYTransF; }
    int getRagdollYawF() const { return m_ragdollYawF; }
    void setRagdollYawF(int yaw) { m_ragdollYawF = yaw; }
    void setYawTarget(int yaw) { m_yawTarget = yaw; }
    int getPrevPosF() const { return m_prevSplineDistanceF; }
    int getPrevLateralPosF() const { return m_prevLateralPosF; }
    int getDistanceFromPlayerF() const { return m_distanceFromPlayerF; }
    int getAccelerationF() const { return m_accelerationF; }
    int getBrakingF() const { return m_brakingF; }
    int getBrakingIncF() const { return m_brakingIncF; }
    int getCurrentBrakingF() const { return m_currentBrakingF; }
    int getLungeBrakingF() const { return m_lungeBrakingF; }
    int getLungeBrakingIncF() const { return m_lungeBrakingIncF; }
    int getGearMinSpeedF() const { return m_gearMinSpeedF; }
    int getCurrentGearMaxSpeedF() const { return m_gearMaxSpeedF; }
    int getInvTopSpeedF() const { return m_invTopSpeedF; }
    int getActionTimer() const { return m_actionTimer; }
    int getDecisionTimer() const { return m_decisionTimer; }
    int getLaneHoldTime() const { return m_laneHoldTime; }
    int getSpeedUpTime() const { return m_speedUpTime; }
    void setCollisionBrakingF(int braking) { m_collisionBrakingF = braking; }
    void setCollisionAnim(int anim) { m_collisionAnim = anim; }
    void setTimeSinceLastCollision(int ms) { m_timeSinceLastCollision = ms; }
    void setHealthPercentageF(int health) { m_healthPercentageF = health; }

    void resetWalls();
    void resetCornerRoll() { m_cornerRollF = 0; }
    void resetCollisionPitchF() { m_collisionPitchF = 0; }
    void resetCollisionRollF() { m_collisionRollF = 0; }
    int getBoostTime() const { return BOOST_TIME_FULL_F - m_boostTimeRemaining; }
    bool hasZeroHealth() const { return m_healthPercentageF <= 0; }
    int distanceToPlayer() const { return -m_distanceFromPlayerF; }
    int latDistanceToOther(const TrackObject* other) const { return other->m_lateralPosF - m_lateralPosF; }
    int latDistanceToPlayer() const { return latDistanceToOther(m_playerCar); }
    int getCollisionYawF() const;
    int getSteeringYawF() const;
    int getFacingRotation() const;
    bool gearWasChanged() const { return m_prevGear != m_currentGear; }
    // 0 for a gear without data.
    int getGearMaxSpeed(int gear) const;
    int getTopGearMaxSpeed() const { return getGearMaxSpeed(m_numGears - 1); }
    int getSpeedFactor() const { return getSpeedFactor(m_speedF); }
    int getSpeedFactor(int speed) const;

    int getWorldXF() const { return m_worldPosF[0]; }
    int getWorldYF() const { return m_worldPosF[1]; }
    int getWorldZF() const { return m_worldPosF[2]; }
    int getPrevWorldXF() const { return m_prevWorldPosF[0]; }
    int getPrevWorldYF() const { return m_prevWorldPosF[1]; }
    int getPrevWorldZF() const { return m_prevWorldPosF[2]; }
    int getOrientationXF() const { return m_orientationF[0]; }
    int getOrientationYF() const { return m_orientationF[1]; }
    int getOrientationZF() const { return m_orientationF[2]; }
    void resetPrevWorldPosF();
    // The position and velocity of a sound the car carries (the listener's, a siren's, a horn's):
    // world units, and 2.5 x units per second over the last dt ms (0 for a dt of 0).
    void soundPose(int dt, float pose[6]) const;

    int getSplineDistance() const;
    void setSplineDistance(int distance);
    void setLocation(int distance, int lateral);
    int getSplineDistanceTo(const TrackObject* other) const;
    int getSplineNode() const;
    int getSplineCurvature() const;
    int getSplineSection() const;
    int getSplineNodeFlags() const;

    void setRacerProximity(TrackObject* other);
    void setCivilainProximity(TrackObject* other);
    TrackObject* getRacerProximity() const { return m_racerProximity; }
    TrackObject* getCivilianProximity() const { return m_civilianProximity; }
    void clearAllProximity();
    TrackObject* getClosestProxTarget() const;
    int worldDistTo(const TrackObject* other) const;
    static int swapSwerveSides(int side) { return side == 2 ? 1 : 2; }
    int getRadiusFromCurvature(int rating) const;
    int getAppearanceWidth() const;
    int getAppearanceLength() const;
    int getWidth() const;
    int getLength() const;
    int getRotatedLength() const;
    int getRotatedWidth() const;
    int getLatPosForSwerve(const TrackObject* other, int side) const;
    void inflictDamage(int damage);
    void reset();
    void startAnimRig(int anim, int duration);

    // ---- speed and gears (TrackObjectSpeed.cpp)

    void updateSpeed(int dt);
    void setCurrentGear(int gear);
    void incrementGear();
    void decrementGear();

    // ---- the frame step (TrackObjectUpdate.cpp)

    // One frame of dt ms; an object freed during it skips the rest.
    void update(int dt);
    // Latches the previous frame's contact and advances the car model's anim rig, whose
    // windows may drive the car's speed and move it a second time in the frame.
    void updateAnimRig(int dt);
    void setBoosting(bool on);
    void turnBoostOff();
    // The frame step's parts.
    void updateMotion(int dt);
    void updateLateralPosition(int dt);
    void updateAILateralPosition(int dt);
    void updateCollision(int dt);
    void updateRollCorrect(int dtS);
    void updateRecentering(int dt);
    void updateYawTarget(int dt);
    void updateSteering();
    void updateWheelRotation(int dt);
    // The player car's lean in corners.
    void updateCornerRoll(int dt);
    // The player car's tyre and road-edge smoke and its skid sounds.
    void updateWheelSmoke(int dt);
    void updateTypePlayer(int dt);
    void updateBoost(int dt);

    // ---- motion along the spline (TrackObjectMotion.cpp)

    // The speed corrected for the lane in a corner: faster on the outside.
    int getCornerSpeedF() const;
    // Moves along the spline by the frame's corner speed (0.9 of it); open tracks stop at
    // their ends.
    void updateSpline(int dt);
    // The world position from the tracker and the lateral offset.
    void updateWorldPos();

    // ---- scene nodes and mini-map marker (TrackObjectNodes.cpp)

    // Places the car model, or node 1 of a node object, at the world position and turns it.
    void updateNodes();
    // Shows, colours, places and turns the mini-map marker (racers, police and hostiles only).
    void updateMiniMapNodes();
    // The yaw the object is drawn with: track yaw, facing, collision and steering yaw (radians).
    int getDrawYawF() const;

    // ---- track lighting (TrackObjectLighting.cpp)

    // Tints the car model to the lights of the section under the object.
    void updateTrackLighting();
    // The tint (ARGB) for the lighting flags of a section at fraction t (16.16) of its way.
    static int trackLightingColor(int flags, int t);
    // How far through its track section the object is (0 .. 1.0); 0 in a section of length 0.
    int getSectionFraction() const;

    // ---- driving AI of rivals and traffic (TrackObjectAI.cpp)

    // Random lanes of a rival on straights (-0.87..0.87), each held 1 to 4 s.
    static constexpr int RANDOM_LANE_F = 57016;
    static constexpr int RANDOM_LANE_TIME_MIN = 1000;
    static constexpr int RANDOM_LANE_TIME_MAX = 4000;
    // Rival nitro (ms): a roll every 4 s once 5 s into the race, 1 in 10 wins; 4 s of boost,
    // then 10 s of cooldown; only behind the player or less than 4.0 ahead of it.
    static constexpr int AI_BOOST_TIME = 4000;
    static constexpr int AI_BOOST_COOLDOWN = 10000;
    static constexpr int AI_BOOST_CHECK_TIME = 4000;
    // The tutorial rival's lane (its pacing is in TrackObjectAI.cpp).
    static constexpr int TUTORIAL_ENEMY_LATERAL_F = 19661;  // 0.3
    // A civilian sounds the pass-by whoosh at most once a second (its horn time).
    static constexpr int CIV_HORN_TIME = 1000;
    static constexpr int SOUND_WHOOSH = 149;

    // Clamps the difficulty to 0..1.0 and derives the AI parameters from it.
    void setDifficulty(int difficulty);
    void initEnemyVars();
    // A rival's target speed and lane; its nitro (dt in ms).
    void updateTypeEnemy(int dt);
    void updateAIBoost(int dt);
    void startAIBoost();
    void stopAIBoost();
    void updateTypeTutorialEnemy(int dt);
    // Traffic with and against the track (and a wrecked crossing car).
    void updateTypeCivilian(int dt);
    // Cross traffic sliding over the road.
    void updateTypeCivLateral(int dt);
    // The lateral position to swerve to around the closest car recorded near this one; keeps
    // the swerve side and may ask for braking or a lower target speed.
    int updateAvoidance();
    int getSwerveSide() const { return m_swerveSide; }
    int getLateralResponsivenessF() const { return m_lateralResponsivenessF; }

private:
    // Keeps the lateral target on the chosen side of the swerve position of updateAvoidance:
    // at most it when passing left of the obstacle, at least it when passing right.
    void applySwerve();
    // The rival's lateral target on a corner line or in its random lane.
    void updateEnemyLane(int rc, int t);

public:
    // ---- police, attackers and helicopter (TrackObjectHostiles.cpp)

    static constexpr int COP_MAX_IDLE_SPEED_F = 163840;  // 2.5, police idling outside hot-car events
    static constexpr int COP_CHECK_RANGE_F = 12 << 16;   // the attack starts this near the target
    static constexpr int CHASE_DECISION_TIME = 3500;     // ms between decisions while chasing
    static constexpr int RAM_TIME = 1500;                // ms a ram lasts without contact
    static constexpr int WRECK_REMOVAL_TIME = 2000;      // ms a wreck rests at least
    static constexpr int CHOPPER_LEAD_F = 10 << 16;      // the helicopter hovers this far ahead

    // The step of police cars and attackers: siren, state machine, police dot.
    void updateTypeAttacker(int dt);
    void updateTargetChase(int dt, bool aggressive);
    void updateTypeAttackerForward();
    void makeAttackDecision();
    bool activateAttacker();
    bool canAttackTargetCar();
    void updateTargetCarProximityTimer(int dt);
    void copDied();
    void updateChopper();

private:
    // States 1 and 2: starts the attack once the target is in range.
    void checkAttack(int dt);
    // Beside the target car, on the side this car is on.
    int sideBySideLateral() const;

public:
    // ---- collisions, canned animations and damage (TrackObjectCollisions.cpp)

    // The canned collision animations (their rows in TrackObjectCollisions.cpp), one per kind
    // of contact.
    static constexpr int CANIM_COUNT = 20;
    // How many values follow each row's first value.
    static const int CANIMS_LENGTHS[CANIM_COUNT];
    // Rows with a meaning of their own: spin-outs and flips (rig animations that no bump
    // interrupts), police-car crashes (rig) and the props knocked away.
    static constexpr int CANIM_SPIN_OUT_A = 3;
    static constexpr int CANIM_SPIN_OUT_B = 4;
    static constexpr int CANIM_FLIP_A = 16;
    static constexpr int CANIM_FLIP_B = 17;
    static constexpr int CANIM_COP_CRASH_A = 18;
    static constexpr int CANIM_COP_CRASH_B = 19;
    static constexpr int CANIM_PROP_FIRST = 10;
    static constexpr int CANIM_PROP_LAST = 15;
    // Braking while a bump plays, and the times between which the speed runs down to 0.
    static constexpr int BUMPANIM_SPINOUT_STOPTIME = 98304;  // 1.5 s
    // A civilian that is hit brakes hard to a stop and dies; a rival keeps its lane a moment.
    static constexpr int ENEMY_HIT_LANE_HOLD = 500;
    // Only cars faster than 5.625 leave a wake to slipstream in.
    static constexpr int SLIPSTREAM_MIN_SPEED_F = 368640;

    // Told of the other object of a contact by the race scene.
    void onCollision(TrackObject* other);
    bool canCollide();
    bool causesSlipstream();
    // Starts the row of the kind with its braking and stop times; side non-zero plays it as
    // authored, 0 mirrored. Ignored during a spin-out or flip, and for a kind above 1 that is
    // already playing. Kinds outside the table are ignored.
    void playBumpAnim(int kind, int side);
    // A prop knocked away by a car: one of the rows 10 to 15 at random.
    void hitObstacle(int side);
    void startDramaticCrash(int kind);
    void startCannedCollision(int anim, int side, int stopStart, int stopEnd);
    // One step of the animation at its time (already advanced by dtS, 16.16 seconds).
    void updateCannedCollision(int dtS);

private:
    // The speed runs down linearly to 0 at the stop end.
    void updateCannedStop(int dtS);
    // Ends a rig row once the rig has stopped: recentering, the player's blink, volumes.
    void endRigCollision();
    // Ends a keyframed row past its last key: a prop is freed, anything else holds the key.
    void endKeyedCollision(const int* lastKey);

public:
    // ---- engine and siren sounds (TrackObjectSounds.cpp)

    // The engine's pitch runs from 0.95 - gear/24 at the gear's minimum speed to 2.2 - gear/10
    // at its maximum, within 0.95..2.2.
    static constexpr float PITCH_LOW_LIMIT = 0.95f;
    static constexpr float PITCH_HIGH_LIMIT = 2.2f;
    static constexpr float PITCH_HIGH_FACTOR = 10.0f;
    // The engine's loudness, 90 at the gear's minimum to 100 at its maximum; the turbo's 10 to 40.
    static constexpr int TURBOVOL_LOW_LIMIT = 10;
    static constexpr int TURBOVOL_RANGE = 30;
    // Nitro raises the pitch by 0.6 a second up to 0.2; it falls back by 0.3 a second.
    static constexpr float BOOST_PITCH_MAX = 0.2f;
    static constexpr int ENGINE_PITCH_JITTER = 983;  // up to +-0.015
    // The siren's volumes.
    static constexpr int SIREN_VOLUME = 100;
    static constexpr int SIREN_NEXT_VOLUME = 65;

    void fadeInEngineSound();
    void updateEngineSound(int dt);
    void loadPoliceSounds();
    void unloadPoliceSounds();
    void activateSiren(int dt);
    void updateSiren(int dt);
    void pickNewSirenSound();
    void deactivateSiren();
    int getPoliceSoundGroup() const { return m_policeSoundGroup; }
    int getSirenSound() const { return m_sirenSound; }
    bool isSirenActive() const { return m_sirenActive; }
    int getSirenPlays() const { return m_sirenPlays; }
    int getSirenPlayLimit() const { return m_sirenPlayLimit; }
    // The nitro's engine pitch offset: one value for the whole program (only the player car has
    // engine sounds), used on the main thread only.
    static float getBoostPitch() { return m_boostPitch; }
    static void resetBoostPitch() { m_boostPitch = 0.0f; }

private:
    static inline float m_boostPitch = 0.0f;

private:
    // The engine sounds of the player car's car, with the turbo and gear sounds.
    void loadPlayerSounds();
    void freePlayerSounds();
    // The set-up of police and attacker cars.
    void initHostile();
    // The chassis of a lowered car through a rig animation.
    void settleChassis(const AnimPlayer3D& rig, const AnimationManager3D& table);
    // Starts the scene's slipstream behind this object when the player is in its wake.
    void checkSlipstream();
    // Traffic too far behind or ahead of the player for its type.
    bool outOfTrafficRange() const;
    // The gear count bounded by the gear arrays, and the inverse top speed.
    void boundGears();
    // The current gear's limits from the gear arrays.
    void applyGearLimits(int gear);
    void updateSpeedPlayer(int dtS);
    void updateSpeedAI(int dtS);
    void updateGears(int dtS);
    void updateCornerDrag(int dtS);

    int m_id = 0;
    RaceScene* m_scene = nullptr;
    TrackObject* m_playerCar = nullptr;
    int m_objectType = TYPE_NONE;
    int m_flags = 0;
    short m_state = STATE_DEFAULT;
    int m_stateTime = 0;
    int m_lifeTime = 0;
    AnimPlayer3D* m_animPlayer3D = nullptr;
    CarModel* m_carModel = nullptr;
    midp::array<m3g::Node*> m_nodes;
    midp::VectorSE<m3g::Node>* m_nodeRefs = nullptr;
    int m_appearance = 0;
    int m_blinkTime = 0;
    int m_wheelRotationF = 0;
    NonUniformSpline* m_spline = nullptr;
    int m_tracker = 0;
    midp::array<int> m_worldPosF{3};
    midp::array<int> m_prevWorldPosF{3};
    midp::array<int> m_orientationF{3};
    int m_speedF = 0;
    int m_targetSpeedF = 0;
    int m_accelerationF = 0;
    int m_brakingF = 0;
    int m_brakingIncF = 0;
    int m_currentBrakingF = 0;
    int m_lungeBrakingF = 0;
    int m_lungeBrakingIncF = 0;
    int m_boostTimeRemaining = 0;
    int m_invTopSpeedF = 0;
    int m_direction = DIRECTION_FORWARD;
    int m_prevSplineDistanceF = 0;
    int m_lateralPosF = 0;
    int m_lateralTargetF = 0;
    int m_lateralSpeedF = 0;
    int m_lateralForceF = 0;
    int m_lateralCornerForceF = 0;
    int m_leftWallF = 0;
    int m_rightWallF = 0;
    int m_prevLateralPosF = 0;
    int m_randomLaneF = 0;
    int m_prevGear = 0;
    int m_currentGear = 0;
    int m_numGears = 1;
    midp::array<int> m_gearAccelerations;
    midp::array<int> m_gearMinSpeeds;
    midp::array<int> m_gearMaxSpeeds;
    int m_gearMinSpeedF = 0;
    int m_gearMaxSpeedF = 0;
    int m_gearChangeTimeF = 0;
    int m_currentLapTime = 0;
    int m_cumulativeLapTimes = 0;
    int m_numLapsCompleted = 0;
    int m_racePos = 0;
    signed char m_currentTrackSection = 0;
    int m_lastTrackingNode = 0;
    int m_distanceFromPlayerF = 0;
    int m_actionTimer = 0;
    int m_decisionTimer = 0;
    int m_difficulty = 0;
    int m_aggressionF = 0;
    int m_speedUpTime = 0;
    int m_laneHoldTime = 0;
    int m_swerveSide = 0;
    TrackObject* m_racerProximity = nullptr;
    TrackObject* m_civilianProximity = nullptr;
    TrackObject* m_avoidTarget = nullptr;
    TrackObject* m_targetCar = nullptr;
    int m_proximityTime = 0;
    int m_ramTime = 0;
    int m_healthPercentageF = FULL_HEALTH_PERCENTAGE;
    int m_healthMultiplierF = 1 << 16;
    int m_timeSinceLastCollision = 0;
    TrackObject* m_latestCollisionObject = nullptr;
    int m_collisionAnim = -1;
    int m_collisionYawF = 0;
    int m_collisionPitchF = 0;
    int m_collisionRollF = 0;
    int m_collisionYTransF = 0;
    int m_collisionAnimTimeF = 0;
    int m_collisionBrakingF = 0;
    int m_collisionStopStartF = 0;
    int m_collisionStopEndF = 0;
    int m_collisionSide = 0;
    bool m_wasColliding = false;
    int m_ragdollYawF = 0;
    int m_yawTarget = 0;
    int m_rollOffset = 0;
    int m_rollSlope = 0;
    int m_rollSteer = 0;
    int m_cornerRollF = 0;
    int m_steeringYawF = 0;
    int m_targetOffsetF = 0;
    short m_objectRefId = -1;
    int m_objectYaw = 0;
    MiniMapNode* m_miniMapNode = nullptr;
    // The AI parameters derived from the difficulty.
    int m_relaxDistMinF = 0;
    int m_relaxDistMaxF = 0;
    int m_relaxSpeedMinF = 0;
    int m_relaxSpeedMaxF = 0;
    int m_panicDistMinF = 0;
    int m_panicDistMaxF = 0;
    int m_panicSpeedMinF = 0;
    int m_panicSpeedMaxF = 0;
    int m_boostFactorF = 0;
    int m_passFactorF = 0;
    int m_tracksideMarginGoodF = 0;
    int m_tracksideMarginSloppyF = 0;
    int m_initialSpeedupDuration = 0;
    int m_aiTopSpeedF = 0;
    // How quickly the current behaviour wants to change lanes (the lateral spring ignores it).
    int m_lateralResponsivenessF = 0;
    int m_aiBoostCooldown = 0;
    int m_aiBoostCheckTime = 0;
    int m_policeSoundGroup = -1;
    int m_sirenSound = -1;
    int m_sirenPlays = 0;
    int m_sirenPlayLimit = 0;
    bool m_sirenActive = false;
    int m_copDotTime = 0;
    int m_hornTime = 0;

    friend class TrackObjectTestAccess;
};
