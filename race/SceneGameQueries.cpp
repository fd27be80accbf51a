// The race scene as its road objects see it: queries, counters and notifications.
#include "race/SceneGame.h"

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
    return false;
}
void SceneGame::incCivCount() {}
void SceneGame::decCivCount() {}
void SceneGame::incLatCivCount() {}
void SceneGame::decLatCivCount() {}
void SceneGame::incRacerCount() {}
void SceneGame::decRacerCount() {}
void SceneGame::increaseCopCounter() {}
void SceneGame::decreaseCopCounter() {}
void SceneGame::destroyTrackObjectAssets(TrackObject*) {}
int SceneGame::getPlayerCarSteeringAngleF() {
    return 0;
}
bool SceneGame::isSteering(int) {
    return false;
}
int SceneGame::getPlayerCarYawF() {
    return 0;
}
bool SceneGame::isDriftMiniGameActive() {
    return false;
}
void SceneGame::updatePlayerCarSkidSoundEffects(int, bool, bool, bool, bool, bool) {}
void SceneGame::setStaticSoundPositions(float, float, float, float, float, float) {}
int SceneGame::getBoostAnimTime() {
    return 0;
}
void SceneGame::playerStoppedBoost() {}
bool SceneGame::isDriftBoosting() {
    return false;
}
bool SceneGame::isSlipstreaming() {
    return false;
}
bool SceneGame::isSlipstreamBoosting() {
    return false;
}
void SceneGame::startSlipstreaming(TrackObject*) {}
void SceneGame::stopSlipstreaming() {}
int SceneGame::getFreePoliceGroup() {
    return -1;
}
void SceneGame::setFreePoliceGroup(int) {}
void SceneGame::startPursuit(TrackObject*) {}
void SceneGame::stopPursuit(TrackObject*) {}
midp::array<TrackObject*> SceneGame::getPursuers() {
    return {};
}
bool SceneGame::isOtherAttackerAttacking(TrackObject*, TrackObject*) {
    return false;
}
void SceneGame::signalCopDied(TrackObject*) {}
void SceneGame::addBountyScore(int) {}
