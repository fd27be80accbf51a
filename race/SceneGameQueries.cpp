// The race scene as its road objects see it: queries, counters and notifications.
#include "race/SceneGame.h"

#include "framework/AnimPlayer3D.h"
#include "media/MediaManager.h"

namespace {

// Camera focus: the wait (ms) before a focus of any kind but 1, the hold (ms), and the camera's
// value during a focus (12.3).
constexpr int FOCUS_FIRST_WAIT = 200;  // before a focus of any kind but 1
constexpr int FOCUS_HOLD_TIME = 800;
constexpr int FOCUS_CAMERA_VALUE_F = 806092;  // 12.3

}  // namespace

TrackObject* SceneGame::getPlayerCar() {
    return m_playerCar;
}
NonUniformSpline* SceneGame::getTrackSpline() {
    return m_trackSpline;
}
int SceneGame::getEventType() {
    return m_eventType;
}
int SceneGame::getTrackFlags() {
    return m_trackFlags;
}
bool SceneGame::inMainState() {
    return m_state == STATE_MAIN;
}
void SceneGame::incCivCount() {
    ++m_civCount;
}
void SceneGame::decCivCount() {
    --m_civCount;
}
void SceneGame::incLatCivCount() {
    ++m_latCivCount;
}
void SceneGame::decLatCivCount() {
    --m_latCivCount;
}
void SceneGame::incRacerCount() {
    ++m_racerCount;
}
void SceneGame::decRacerCount() {
    --m_racerCount;
}
void SceneGame::increaseCopCounter() {
    ++m_activeCops;
    ++m_copsInPlay;
}
void SceneGame::decreaseCopCounter() {
    --m_activeCops;
    m_copSpawnAllowed = true;
}
int SceneGame::getPlayerCarSteeringAngleF() {
    return m_steeringF;
}
bool SceneGame::isSteering(int mask) {
    const int other = mask == TILT_LEFT_BITS ? TILT_RIGHT_BITS : TILT_LEFT_BITS;
    const int bits = m_tiltSideBits.load(std::memory_order_relaxed);
    return (bits & mask) != 0 && (bits & other) == 0;
}
bool SceneGame::isDriftMiniGameActive() {
    return m_driftMiniGameState != 0 && m_driftMiniGameState != 5;
}
// Every positioned group but the police groups and the horn.
void SceneGame::setStaticSoundPositions(float x, float y, float z, float vx, float vy, float vz) {
    MediaManager* m = media();
    if (!m) return;
    for (int group : {0, 1, 2, 3, 4, 5, MEDIA_GROUP_WHOOSH})
        m->setMediaPositionAndVelocity(group, -1, x, y, z, vx, vy, vz);
}
bool SceneGame::isDriftBoosting() {
    return m_driftBoosting;
}
bool SceneGame::isSlipstreaming() {
    return m_slipstreamState != 0;
}
bool SceneGame::isSlipstreamBoosting() {
    return m_slipstreamState == 2;
}
int SceneGame::getFreePoliceGroup() {
    for (int i = 0; i < POLICE_GROUP_COUNT; ++i) {
        if ((m_policeGroupsInUse & (1 << i)) == 0) {
            m_policeGroupsInUse |= 1 << i;
            return MEDIA_GROUP_POLICE_FIRST + i;
        }
    }
    return -1;
}
void SceneGame::setFreePoliceGroup(int group) {
    if (group >= MEDIA_GROUP_POLICE_FIRST && group < MEDIA_GROUP_POLICE_FIRST + POLICE_GROUP_COUNT)
        m_policeGroupsInUse &= ~(1 << (group - MEDIA_GROUP_POLICE_FIRST));
}
// The pursuers' members are with the traffic (SceneGameTraffic.cpp), signalCopDied with the event
// rules (SceneGameRules.cpp) and addBountyScore with the bounty popup (SceneGameMessages.cpp).

// ---- what other parts of the race ask of the core

void SceneGame::startChopperShow() {
    m_chopperShowTimer = CHOPPER_SHOW_TIME;
    m_chopperShowOn = true;
    m_helicopterAnimRunning = false;
}
void SceneGame::startFlash() {
    m_flashTimer = FLASH_TIME;
}
void SceneGame::updateFlash(int dt) {
    m_flashTimer -= dt;
}
void SceneGame::startFocus(TrackObject* car, int kind) {
    m_focusTarget = car;
    m_focusPhase = 0;
    m_focusWait = kind == 1 ? 0 : FOCUS_FIRST_WAIT;
    m_focusHoldTime = FOCUS_HOLD_TIME;
    m_focusCameraValueF = FOCUS_CAMERA_VALUE_F;
    m_focusFlag = kind != 1;
    m_focusActive = true;
}
bool SceneGame::carIsAhead(int lapsA, int distA, int lapsB, int distB) {
    if ((m_trackFlags & TRACK_FLAG_LAPS) != 0) return lapsA > lapsB || (lapsA == lapsB && distA > distB);
    return distA > distB;
}
