#include "frontend/SceneMenu.h"

void SceneMenu::start(int) {}

void SceneMenu::pause() {}

void SceneMenu::resume() {}

void SceneMenu::end() {}

void SceneMenu::render(midp::Graphics*) {}

void SceneMenu::processKeys(int, int) {}

void SceneMenu::update(int) {}

void SceneMenu::stateTransitionOut(signed char) {}

void SceneMenu::stateTransitionFade(signed char) {}

void SceneMenu::stateTransitionIn() {}

void SceneMenu::stateActive() {}

bool SceneMenu::inStateTransition() const {
    return false;
}

void SceneMenu::startTransitionOutAnimations() {}

void SceneMenu::startRace(int, bool) {}

void SceneMenu::startRace() {}

void SceneMenu::doneLoading() {}

void SceneMenu::transitionToNextStartupState() {}

void SceneMenu::loadSounds() {}

void SceneMenu::unloadSounds() {}

void SceneMenu::setSoundPositions() {}

void SceneMenu::clearScreen(midp::Graphics*) {}

SceneMenu::SceneMenu(AppEngine* engine) : Scene(engine) {}

SceneMenu::~SceneMenu() = default;

int SceneMenu::m_startupStatesDone = 0;
