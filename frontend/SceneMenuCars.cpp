#include "frontend/SceneMenu.h"

void SceneMenu::initializeCarSelect() {}

// Until the garage is drawn behind the menus, its window is the plain background.
void SceneMenu::renderCarWindow(midp::Graphics* g) {
    clearScreen(g);
}

void SceneMenu::updateCarSelect(int) {}

bool SceneMenu::showPadlock() const {
    return false;
}

void SceneMenu::initMenuCareerBuyCar() {}

void SceneMenu::initStateCareerBuyCar() {}

void SceneMenu::initStateCarSelect() {}

void SceneMenu::initStateCareerGarage() {}

void SceneMenu::updateCareerGarage(int) {}

void SceneMenu::updateBuyCarInitialSms(int) {}

void SceneMenu::updateBuyCar(int) {}

void SceneMenu::updateSellCar(int) {}

void SceneMenu::updateQuickRaceCarSelect(int) {}

void SceneMenu::renderCarSelect(midp::Graphics*) {}

void SceneMenu::processMenuRight() {}

void SceneMenu::processMenuLeft() {}

void SceneMenu::setPlayerCashString() {}

void SceneMenu::setCarPrice(int) {}

void SceneMenu::setCarStatsCar(int) {}

void SceneMenu::clearCarStats() {}
