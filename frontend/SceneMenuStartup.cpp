#include "frontend/SceneMenu.h"

void SceneMenu::initStateZQLogo() {}

void SceneMenu::updateZQLogo(int) {}

void SceneMenu::renderZQLogo(midp::Graphics*) {}

void SceneMenu::updateBBLogo(int) {}

void SceneMenu::initStateResourcesError() {}

void SceneMenu::updateResourcesError(int) {}

void SceneMenu::renderResourcesError(midp::Graphics*) {}

void SceneMenu::initIntro() {}

void SceneMenu::updateIntro(int) {}

void SceneMenu::renderIntro(midp::Graphics*) {}

void SceneMenu::deinitIntro() {}

void SceneMenu::initStateFileSaveError() {}

void SceneMenu::updateFileSaveError(int) {}

void SceneMenu::renderFileSaveError(midp::Graphics*) {}

void SceneMenu::initConfirmBlankBg() {}

void SceneMenu::updateConfirmBlankBg(int) {}

void SceneMenu::renderConfirmBlankBg(midp::Graphics*) {}

void SceneMenu::initStatePSA() {}

void SceneMenu::updatePSA(int) {}

void SceneMenu::renderPSA(midp::Graphics*) {}

void SceneMenu::initStateCallToAction() {}

void SceneMenu::updateCallToAction(int) {}

void SceneMenu::renderCallToAction(midp::Graphics*) {}
