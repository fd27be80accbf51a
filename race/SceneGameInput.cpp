// Tilt and touch driving input.
#include "race/SceneGame.h"

// Written by the next step; until then these change nothing.
void SceneGame::pointerStateTransition(int) {}
void SceneGame::updatePointerDriving(int) {}
void SceneGame::processPointerDriving(int, int, int, int) {}
void SceneGame::updateAccelerometerValues(bool, float, float) {}
