// The HUD's message queue, the bounty popup and the race indicators over the cars.
#include "race/SceneGame.h"

// Written by the next step; until then these change nothing.
void SceneGame::addMessage(int, int, int) {}
void SceneGame::updateMessageQueue(int) {}
void SceneGame::sortMessageQueue() {}
void SceneGame::clearMessageQueue() {}
void SceneGame::renderMessageQueue(midp::Graphics*) {}
void SceneGame::renderDriftScore(midp::Graphics*) {}
bool SceneGame::isShownMessageOnScreen() const {
    return false;
}
void SceneGame::updateBountyScoreDisplay(int) {}
void SceneGame::renderBountyScore(midp::Graphics*) {}
void SceneGame::updateRaceIndicators() {}
void SceneGame::addBountyScore(int) {}
