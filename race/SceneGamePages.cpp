// The post-race pages and the retry prompt's drawing.
#include "race/SceneGame.h"

// Written by the next step; until then these change nothing.
void SceneGame::updatePostRace(int) {}
void SceneGame::processPointerPostRace(int, int, int) {}
void SceneGame::renderPostRace(midp::Graphics*) {}
void SceneGame::renderRaceStats(midp::Graphics*) {}
void SceneGame::renderRetry(midp::Graphics*) {}
void SceneGame::renderPrerace(midp::Graphics*) {}
void SceneGame::renderUpload(midp::Graphics*) {}
void SceneGame::renderLogin(midp::Graphics*) {}
void SceneGame::renderLoginError(midp::Graphics*) {}
