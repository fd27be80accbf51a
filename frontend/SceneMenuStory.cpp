#include "frontend/SceneMenu.h"

int SceneMenu::updateSMS(int) {
    return 0;
}

void SceneMenu::showSms(int, int, int) {}

void SceneMenu::updateSafehouseIntro(int) {}

void SceneMenu::updateNewCareerTransition(int) {}

void SceneMenu::initGameComplete() {}

void SceneMenu::uninitGameComplete() {}

void SceneMenu::updateGameComplete(int) {}

void SceneMenu::renderGameComplete(midp::Graphics*) {}
