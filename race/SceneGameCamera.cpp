// The race cameras, their scripted shots and the 3D drawing of the race.
#include "race/SceneGame.h"

// Written by the next step; until then these change nothing.
void SceneGame::startCameraAnim(int) {}
void SceneGame::updateCameraAnim(int) {}
void SceneGame::updateCamera(int) {}
// No shot runs yet, so every shot has ended.
bool SceneGame::cameraAnimFinished() {
    return true;
}
void SceneGame::renderViewport(midp::Graphics*) {}
void SceneGame::renderCameraAnim(midp::Graphics*) {}
void SceneGame::startCollisionShake(int) {}
void SceneGame::updateCollisionShake(int) {}
void SceneGame::startDramaticCrash() {}
void SceneGame::render3D(midp::Graphics*) {}
void SceneGame::renderFlash(midp::Graphics*) {}
