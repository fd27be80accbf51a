// Traffic spawning, police pursuit and the race's ambience.
#include "race/SceneGame.h"

// Written by the next step; until then these change nothing.
void SceneGame::updateAmbient(int) {}
void SceneGame::updateTrafficSpawners(int) {}
void SceneGame::updateLightning(int) {}
int SceneGame::setTrafficTimer(int minMs, int) {
    return minMs;
}
int SceneGame::setTrafficDistance(int minF, int) {
    return minF;
}
void SceneGame::updateFocus(int) {}
void SceneGame::updateHornSound(int) {}
void SceneGame::setLightningState(int) {}
