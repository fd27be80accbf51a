#include "engine/AppEngine.h"
#include "frontend/SceneMenu.h"

void SceneMenu::updateCamera(int) {}

void SceneMenu::cameraMoveToFixedPoint(int, bool) {}

void SceneMenu::cameraRotate(bool, int, int, int) {}

void SceneMenu::cameraFreeLook() {}

void SceneMenu::updateFreeLook(int) {}

bool SceneMenu::isCameraInterpolating() const {
    return false;
}

bool SceneMenu::isInFreeLookMenu() const {
    if (m_statePhase != PHASE_ACTIVE) return false;
    switch (m_state) {
        case STATE_MAIN_MENU:
        case STATE_OPTIONS:
        case STATE_OPTIONS_SOUND:
        case STATE_CAREER_GARAGE:
        case STATE_SELL_CAR:
        case STATE_CAR_SELECT:
            return true;
        case STATE_BUY_CAR:
        case STATE_GARAGE_BUY_CAR: {
            // Only a car the player could buy is looked at closely.
            const int car = selectedItemOf(m_buyCarMenu);
            return car >= 0 && car < m_engine->getNumCars() && m_engine->isCarUnlocked(car);
        }
        default:
            return m_state >= STATE_TUNER_SHOP && m_state <= STATE_WHEELS;
    }
}
