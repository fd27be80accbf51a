// Loading the race and the worker thread.
#include "race/SceneGame.h"

// Written by the loading work; until then these change nothing.
void SceneGame::run() {}
void SceneGame::startWorker() {}
void SceneGame::stopWorker() {}
void SceneGame::requestAccelerometerReading() {}
void SceneGame::pauseLoading() {}
void SceneGame::resumeLoading() {}
void SceneGame::preLoadSetup() {}
void SceneGame::updateLoading(int) {}
void SceneGame::doneLoading() {}
void SceneGame::unloadSounds() {}
void SceneGame::setGameSoundEnabled(bool) {}
