#include "frontend/SceneMenu.h"

void SceneMenu::initStateMainMenu() {}

void SceneMenu::initMenuMain() {}

void SceneMenu::updateMainMenu(int) {}

void SceneMenu::renderMainMenu(midp::Graphics*) {}

void SceneMenu::initStateOptions() {}

void SceneMenu::updateOptions(int) {}

void SceneMenu::renderOptions(midp::Graphics*) {}

void SceneMenu::initStateOptionsSound() {}

void SceneMenu::updateOptionsSound(int) {}

void SceneMenu::renderOptionsSound(midp::Graphics*) {}

void SceneMenu::initMoreGames() {}

void SceneMenu::updateMoreGames(int) {}

void SceneMenu::initStateHelp() {}

void SceneMenu::initStateAbout() {}

void SceneMenu::updateHelpAbout(int) {}

void SceneMenu::renderHelpAbout(midp::Graphics*) {}

void SceneMenu::initStateAboutMenu() {}

void SceneMenu::updateAboutMenu(int) {}

void SceneMenu::renderAboutMenu(midp::Graphics*) {}

void SceneMenu::renderAboutMenuButtonLabel(midp::Graphics*, int, int) {}

void SceneMenu::updateAboutBrowser(int) {}

void SceneMenu::renderAboutBrowser(midp::Graphics*) {}

void SceneMenu::setupSoftkeys() {}

void SceneMenu::initLanguageDependantValues() {}
