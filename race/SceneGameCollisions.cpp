// Collisions between cars and objects.
#include "race/SceneGame.h"

// Written by the next step; until then these change nothing.
void SceneGame::postObjectCreation(int, TrackObject*) {}
void SceneGame::initCarCrashCounters() {}
void SceneGame::updateCollisionsAndProximity() {}
void SceneGame::resolveCollisionPairs() {}
void SceneGame::swapCollisionPairs() {}
