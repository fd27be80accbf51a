#include "frontend/SceneMenu.h"

void SceneMenu::confirm(signed char) {}

void SceneMenu::updateConfirm(int) {}

void SceneMenu::processActionConfirm(bool, bool) {}

void SceneMenu::processPointerReleaseConfirm(int, int, int) {}

void SceneMenu::renderConfirm(midp::Graphics*) {}
