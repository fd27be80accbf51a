// The race's driving: car movement, the player car, race order and laps.
#include "race/SceneGame.h"

// Written by the next step; until then these change nothing.
void SceneGame::updateCarMovement(int) {}
void SceneGame::trackObjectFinishedLap(TrackObject*) {}
void SceneGame::updateTrackObjects(int) {}
void SceneGame::initTrackObjectOrderArrays() {}
void SceneGame::sortCarsTrackOrder() {}
void SceneGame::sortCarsRaceOrder() {}
void SceneGame::updatePlayerCar(int) {}
void SceneGame::updatePlayerCarSteering(int) {}
void SceneGame::updatePlayerCarLateralPos(int) {}
void SceneGame::updatePlayerCarRotationAndPosition(int) {}
void SceneGame::updateLaps(TrackObject*, int, int) {}
