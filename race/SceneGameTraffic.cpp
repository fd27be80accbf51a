// Traffic spawning, police pursuit and the race's ambience.
#include "race/SceneGame.h"

// Written by the next step; until then these change nothing.
void SceneGame::updateAmbient(int) {}
void SceneGame::updateTrafficSpawners(int) {}
void SceneGame::updateLightning(int) {}
