#include "frontend/SceneMenu.h"

void SceneMenu::initCareerTunerShop() {}

void SceneMenu::updateTunerShop(int) {}

void SceneMenu::renderCareerTunerShop(midp::Graphics*) {}

void SceneMenu::initCareerTunerShopSubMenu() {}

void SceneMenu::updateTunerShopSubmenu(int) {}

void SceneMenu::renderCareerTunerShopSubmenu(midp::Graphics*) {}

void SceneMenu::initTunerShopPerformanceUpgrade() {}

void SceneMenu::updateTunerShopPerformanceUpgrade(int) {}

void SceneMenu::renderTunerShopPerformanceUpgrade(midp::Graphics*) {}

void SceneMenu::initCareerTunerShopBodyKit() {}

void SceneMenu::renderCareerTunerShopBodyKit(midp::Graphics*) {}

void SceneMenu::initCareerTunerShopPaintJob() {}

void SceneMenu::updateTunerShopPaintJob(int) {}

void SceneMenu::renderCareerTunerShopPaintJob(midp::Graphics*) {}

void SceneMenu::initCareerTunerShopSpoiler() {}

void SceneMenu::renderCareerTunerShopSpoiler(midp::Graphics*) {}

void SceneMenu::initCareerTunerShopSusHeight() {}

void SceneMenu::renderCareerTunerShopSusHeight(midp::Graphics*) {}

void SceneMenu::initCareerTunerShopVinyls() {}

void SceneMenu::renderCareerTunerShopVinyls(midp::Graphics*) {}

void SceneMenu::initCareerTunerShopWheels() {}

void SceneMenu::renderCareerTunerShopWheels(midp::Graphics*) {}

void SceneMenu::updateTunerShopVisualsMenu(int) {}

bool SceneMenu::selectedUpgradesLeft() const {
    return false;
}

int SceneMenu::getCurrentCarUpgradePrice() const {
    return 0;
}

int SceneMenu::getCurrentCarUpgradePrice(int) const {
    return 0;
}

bool SceneMenu::isVisUpgradeLocked(int, int, int) const {
    return false;
}

void SceneMenu::playTunershopPurchaseSfx(int) {}

void SceneMenu::processPointerDragPaintJob(int, int) {}

void SceneMenu::processPointerDragSusHeight(int, int) {}

void SceneMenu::showNextTunerOption(int, int) {}

void SceneMenu::purchaseTunerConfirmed(int) {}

void SceneMenu::restoreInstalledTuning(int) {}
