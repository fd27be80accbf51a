#pragma once

#include "runtime/util/array.h"

class NonUniformSpline;
class TrackObject;

// The race scene as a road object sees it: the queries, counters and notifications a
// TrackObject calls on the scene that owns it, and the scene's distances it reads. The race
// scene implements it; the track library's tests use a scripted one.
//
// Distances are 16.16 world units along the spline (positive ahead of the player), times are
// milliseconds. Everything is called on the main thread, from the objects' frame step or from
// their init and destroy.
class RaceScene {
public:
    // Between an object's distance from the player and 4.0 its health bar fades out.
    static constexpr int MAX_VISIBLE_HEALTH_DISTANCE = 4 << 16;
    // Cars further behind the player than 5.0 neither collide nor avoid each other.
    static constexpr int NOCOLLISION_BEHIND_DIST = 5 << 16;
    // A car between 0 and 4.0 ahead of the player, and within 0.4 of it sideways, gives it a
    // wake to slipstream in while the player drives at 2.5 or more.
    static constexpr int SLIPSTREAM_MAXDIST = 4 << 16;
    static constexpr int SLIPSTREAM_MAXLATDIST = 26214;
    static constexpr int SLIPSTREAM_MIN_SPEED = 163840;
    // Traffic lives from 7.0 behind the player to 19.0 ahead of it.
    static constexpr int TRAFFIC_AHEAD_DIST = 19 << 16;
    static constexpr int TRAFFIC_BEHIND_DIST = 7 << 16;

    RaceScene() = default;
    virtual ~RaceScene() = default;
    RaceScene(const RaceScene&) = delete;
    RaceScene& operator=(const RaceScene&) = delete;

    // ---- the race

    virtual TrackObject* getPlayerCar() = 0;
    virtual NonUniformSpline* getTrackSpline() = 0;
    // The current event's type (Event::TYPE_CIRCUIT to Event::TYPE_TUTORIAL).
    virtual int getEventType() = 0;
    // The track's flags byte, sign-extended: bit 0 laps counted where the distance wraps, bit 1 a
    // finish line at a fixed distance (point to point).
    virtual int getTrackFlags() = 0;
    // True while the race is in its main racing state.
    virtual bool inMainState() = 0;

    // ---- counts of the road objects in use (each init's increment has its destroy's decrement)

    virtual void incCivCount() = 0;
    virtual void decCivCount() = 0;
    virtual void incLatCivCount() = 0;
    virtual void decLatCivCount() = 0;
    virtual void incRacerCount() = 0;
    virtual void decRacerCount() = 0;
    virtual void increaseCopCounter() = 0;
    virtual void decreaseCopCounter() = 0;
    // Detaches the object's model and scene nodes and gives them back to the scene's pools.
    virtual void destroyTrackObjectAssets(TrackObject* object) = 0;

    // ---- the player's driving

    // The steering value (16.16, -1..1).
    virtual int getPlayerCarSteeringAngleF() = 0;
    // True when the tilt side bits share a bit with mask (7 left, 56 right) and none with the
    // other side's.
    virtual bool isSteering(int mask) = 0;
    // The player car's yaw (16.16 radians): track yaw, drift yaw and collision yaw.
    virtual int getPlayerCarYawF() = 0;
    // True while the drift mini-game drives the player car.
    virtual bool isDriftMiniGameActive() = 0;
    // The player car's tyre smoke decisions, for its skid and sidewalk sounds.
    virtual void updatePlayerCarSkidSoundEffects(int dt, bool wheelSpin, bool skidA, bool skidB,
                                                 bool surfaceA, bool surfaceB) = 0;
    // The listener's position and velocity for every positioned sound group.
    virtual void setStaticSoundPositions(float x, float y, float z, float vx, float vy, float vz) = 0;

    // ---- nitro, drift boost and slipstream

    // Time (ms) of the player car's nitro animation, which rivals' flames follow.
    virtual int getBoostAnimTime() = 0;
    // The player's boost has run out.
    virtual void playerStoppedBoost() = 0;
    virtual bool isDriftBoosting() = 0;
    // In a car's wake (or boosting out of it), and boosting out of it.
    virtual bool isSlipstreaming() = 0;
    virtual bool isSlipstreamBoosting() = 0;
    // The player has entered the wake of car.
    virtual void startSlipstreaming(TrackObject* car) = 0;
    virtual void stopSlipstreaming() = 0;

    // ---- police, pursuit and bounty

    // The lowest free police sound group (6 to 9), taken; -1 when all are in use.
    virtual int getFreePoliceGroup() = 0;
    // Gives a police sound group back; values other than 6 to 9 are ignored.
    virtual void setFreePoliceGroup(int group) = 0;
    // Registers a hostile as a pursuer of its target, or removes it.
    virtual void startPursuit(TrackObject* pursuer) = 0;
    virtual void stopPursuit(TrackObject* pursuer) = 0;
    // The registered pursuers (entries may be null), sharing the scene's storage.
    virtual midp::array<TrackObject*> getPursuers() = 0;
    // True when a pursuer other than self is already on target.
    virtual bool isOtherAttackerAttacking(TrackObject* target, TrackObject* self) = 0;
    // A police car has been wrecked.
    virtual void signalCopDied(TrackObject* cop) = 0;
    // A civilian or obstacle of the type was hit in a bounty event.
    virtual void addBountyScore(int type) = 0;
};
