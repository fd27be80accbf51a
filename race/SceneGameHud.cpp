// The heads-up display and its message queue.
#include "race/SceneGame.h"

// Written by the next step; until then these change nothing.
void SceneGame::initDisplayDimensionsAndOffsets() {}
void SceneGame::updateHUD(int) {}
void SceneGame::renderHUD(midp::Graphics*) {}
void SceneGame::hudRedraw(int) {}
void SceneGame::hudNoDraw(int) {}
void SceneGame::updateRaceIndicators() {}
void SceneGame::addMessage(int, int, int) {}
void SceneGame::clearMessageQueue() {}
