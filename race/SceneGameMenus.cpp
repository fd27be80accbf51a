// The pause overlay menus over the race.
#include "race/SceneGame.h"

// Written by the next step; until then these change nothing.
void SceneGame::menuStateTransition(int) {}
void SceneGame::updateRotateMenu(midp::array<short>&, int) {}
void SceneGame::processPointerPressedMenu(int, int, int) {}
void SceneGame::processPointerDraggedMenu(int, int, int) {}
void SceneGame::processPointerReleasedMenu(int, int, int) {}
void SceneGame::renderMenu(midp::Graphics*) {}
