#include "frontend/SceneMenu.h"

void SceneMenu::initValues() {}

void SceneMenu::initMapScreen() {}

void SceneMenu::startNewCareer() {}

void SceneMenu::initSectorSelect() {}

void SceneMenu::updateSectorSelect(int) {}

void SceneMenu::renderSectorSelect(midp::Graphics*) {}

void SceneMenu::initEventSelect() {}

void SceneMenu::updateEventSelect(int) {}

void SceneMenu::renderEventSelect(midp::Graphics*) {}

void SceneMenu::updateEventSelectPlayMovie(int) {}

bool SceneMenu::isSectorLocked(int) const {
    return false;
}

void SceneMenu::zoomIntoSector() {}

void SceneMenu::zoomOutOfSector(bool) {}

void SceneMenu::eventSelectionChanged(int) {}
