#include "frontend/SceneMenu.h"

void SceneMenu::initAboutBrowser(const char*, bool) {}

void SceneMenu::openLegalLink(int) {}
