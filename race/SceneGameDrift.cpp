// The drift mini-game.
#include "race/SceneGame.h"

// Written by the next step; until then these change nothing.
void SceneGame::updateDriftTriggering(int) {}
void SceneGame::updateDriftMiniGame(int) {}
void SceneGame::startDriftMiniGame() {}
void SceneGame::updateDriftMiniGameNeedle(int) {}
void SceneGame::endDriftMiniGame() {}
void SceneGame::cancelDriftMiniGame() {}
void SceneGame::startDriftMiniGameDisplaySlide() {}
