#include "frontend/SceneMenu.h"

void SceneMenu::updateLoading(int) {}

void SceneMenu::run() {}

void SceneMenu::updateLoadingState(int) {}

void SceneMenu::requestSaveGameData() {}

void SceneMenu::requestSaveSettings() {}
