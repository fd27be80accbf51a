/*
 * Defines the scene's pointer and menu handlers with empty bodies, so a call to one of them
 * returns at once and changes nothing.
 */
#include "frontend/SceneMenu.h"

void SceneMenu::pointerPressed(int, int, int, int) {}

void SceneMenu::pointerDragged(int, int, int) {}

void SceneMenu::pointerReleased(int, int, int) {}

void SceneMenu::processPointer(int, int, int, int, int) {}

void SceneMenu::processMenuSelect() {}

void SceneMenu::processMenuBack() {}

void SceneMenu::processPointerRotateMenu(midp::array<short>&, int, int, int) {}

void SceneMenu::processPointerOptionsSound(int, int, int, int) {}
