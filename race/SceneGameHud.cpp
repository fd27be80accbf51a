// The heads-up display.
#include "race/SceneGame.h"

// Written by the next step; until then these change nothing.
void SceneGame::initDisplayDimensionsAndOffsets() {}
void SceneGame::updateHUD(int) {}
void SceneGame::renderHUD(midp::Graphics*) {}
void SceneGame::hudRedraw(int) {}
void SceneGame::hudNoDraw(int) {}
bool SceneGame::hudNeedsDraw(int) const {
    return false;
}
