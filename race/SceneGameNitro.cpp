// Nitro, the Chronoslip slow motion and slipstreaming.
#include "race/SceneGame.h"

// Written by the next step; until then these change nothing.
void SceneGame::resetEffects() {}
void SceneGame::updateChronoslip(int) {}
int SceneGame::getMaxNitroAmount() {
    return 0;
}
void SceneGame::endChronoslip() {}
void SceneGame::startChronoslip() {}
void SceneGame::updateBoost(int) {}
void SceneGame::updateSlipstreaming(int) {}
void SceneGame::addAmountToNitroGauge(int) {}
void SceneGame::resetEffectsForCrash() {}
