// The tutorial's steps and its message strip.
#include "race/SceneGame.h"

// Written by the next step; until then these change nothing.
void SceneGame::tutorialStateTransition(int) {}
void SceneGame::updateTutorial(int) {}
void SceneGame::renderTutorialMessage(midp::Graphics*) {}
void SceneGame::tutorialGoalReached() {}
