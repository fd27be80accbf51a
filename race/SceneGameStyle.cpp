// Style points: the awards, near misses and the tally.
#include "race/SceneGame.h"

// Written by the next step; until then these change nothing.
void StylePointStats::init(int) {}
void SceneGame::registerStylePoints(int) {}
void SceneGame::resolveStylePointsOnFinishedLap() {}
void SceneGame::setNearMissTarget(TrackObject*) {}
void SceneGame::updateNearMissStylePoints(int) {}
void SceneGame::updatePostRaceStylepoints(int) {}
void SceneGame::renderStylePointsTally(midp::Graphics*) {}
int SceneGame::getStylePointsTypeStringID(int) {
    return -1;
}
