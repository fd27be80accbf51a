#include "frontend/SceneMenu.h"

void SceneMenu::initQuickRace() {}

void SceneMenu::updateQuickRace(int) {}

void SceneMenu::renderQuickRace(midp::Graphics*) {}
