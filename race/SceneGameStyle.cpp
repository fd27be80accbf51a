// Style points and the drift mini-game.
#include "race/SceneGame.h"

// Written by the next step; until then these change nothing.
void SceneGame::updateDriftTriggering(int) {}
void SceneGame::updateDriftMiniGame(int) {}
void SceneGame::endDriftMiniGame() {}
void SceneGame::cancelDriftMiniGame() {}
void StylePointStats::init(int) {}
void SceneGame::updateNearMissStylePoints(int) {}
void SceneGame::setNearMissTarget(TrackObject*) {}
void SceneGame::resolveStylePointsOnFinishedLap() {}
void SceneGame::registerStylePoints(int) {}
