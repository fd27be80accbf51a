// Placeholders for members whose bodies are being written alongside the scene core (the race
// set-up); this file goes once they are in.
#include "race/SceneGame.h"

TrackObject* SceneGame::createObject(int, int, int, int) {
    return nullptr;
}
void SceneGame::startRace() {}
