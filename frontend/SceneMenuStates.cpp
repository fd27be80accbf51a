#include "frontend/SceneMenu.h"

void SceneMenu::enterState(int) {}

void SceneMenu::updateState(int) {}

void SceneMenu::renderState(midp::Graphics*) {}
