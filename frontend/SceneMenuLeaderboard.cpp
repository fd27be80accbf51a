#include "frontend/SceneMenu.h"

void SceneMenu::initLeaderboard() {}

void SceneMenu::updateLeaderboard(int) {}

void SceneMenu::renderLeaderboard(midp::Graphics*) {}

void SceneMenu::nextLeaderboardPage(int, int) {}
