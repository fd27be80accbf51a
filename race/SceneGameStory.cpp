// The race's story messages: the story window before and after a race.
#include "race/SceneGame.h"

// Written by the next step; until then these change nothing.
void SceneGame::initCutscene(int) {}
void SceneGame::initCutscene(const midp::array<CutsceneStep>&) {}
midp::array<CutsceneStep> SceneGame::getOutroCutscene() {
    return {};
}
void SceneGame::updateCutscene(int) {}
bool SceneGame::updateStoryWindow(int) {
    return true;
}
void SceneGame::processPointerCutscene(int) {}
void SceneGame::renderCutscene(midp::Graphics*) {}
