#include "frontend/SceneMenu.h"

void SceneMenu::initializeCarSelect() {}

void SceneMenu::renderCarWindow(midp::Graphics*) {}

void SceneMenu::updateCarSelect(int) {}

void SceneMenu::updateCamera(int) {}

void SceneMenu::cameraMoveToFixedPoint(int, bool) {}

void SceneMenu::cameraRotate(bool, int, int, int) {}

void SceneMenu::cameraFreeLook() {}

void SceneMenu::updateFreeLook(int) {}

bool SceneMenu::isInFreeLookMenu() const {
    return false;
}
