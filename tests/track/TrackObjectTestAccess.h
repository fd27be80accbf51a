#pragma once

#include "track/TrackObject.h"

// The state a road object keeps to itself, for tests that start a behaviour from a given
// moment: distances the frame step works out, timers and records.
class TrackObjectTestAccess {
public:
    static int& distanceFromPlayerF(TrackObject& o) { return o.m_distanceFromPlayerF; }
    static int& lifeTime(TrackObject& o) { return o.m_lifeTime; }
    static int& laneHoldTime(TrackObject& o) { return o.m_laneHoldTime; }
    static int& decisionTimer(TrackObject& o) { return o.m_decisionTimer; }
    static int& actionTimer(TrackObject& o) { return o.m_actionTimer; }
    static int& hornTime(TrackObject& o) { return o.m_hornTime; }
    static int& swerveSide(TrackObject& o) { return o.m_swerveSide; }
    static int& randomLaneF(TrackObject& o) { return o.m_randomLaneF; }
    static int& aiBoostCooldown(TrackObject& o) { return o.m_aiBoostCooldown; }
    static int& aiBoostCheckTime(TrackObject& o) { return o.m_aiBoostCheckTime; }
    static int& boostTimeRemaining(TrackObject& o) { return o.m_boostTimeRemaining; }
    static TrackObject*& latestCollisionObject(TrackObject& o) { return o.m_latestCollisionObject; }
};
