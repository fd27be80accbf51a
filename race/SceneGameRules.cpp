// The event rules, the race's results and what the end of an event gives the career.
#include "race/SceneGame.h"

// Written by the next step; until then these change nothing.
void SceneGame::eventOver(bool) {}
void SceneGame::getResultStats(int, bool) {}
void SceneGame::showResult() {}
int SceneGame::getRaceDuration() {
    return 0;
}
void SceneGame::updateBustedTimer(int) {}
bool SceneGame::chopperShowAvailable() {
    return false;
}
void SceneGame::signalCopDied(TrackObject*) {}
