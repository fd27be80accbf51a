// The tutorial's steps and the race's story messages.
#include "race/SceneGame.h"

// Written by the next step; until then these change nothing.
void SceneGame::tutorialStateTransition(int) {}
void SceneGame::updateTutorial(int) {}
void SceneGame::initCutscene(int) {}
void SceneGame::initCutscene(const midp::array<CutsceneStep>&) {}
midp::array<CutsceneStep> SceneGame::getOutroCutscene() {
    return {};
}
void SceneGame::updateCutscene(int) {}
void SceneGame::processPointerCutscene(int) {}
void SceneGame::renderCutscene(midp::Graphics*) {}
void SceneGame::renderTutorialMessage(midp::Graphics*) {}
void SceneGame::tutorialGoalReached() {}
