#include "frontend/SceneMenuGarage.h"

void SceneMenuGarage::load() {
    m_loaded = true;
}

void SceneMenuGarage::setEnvironment(int environment) {
    m_environment = environment;
}

void SceneMenuGarage::loadCar(int car) {
    m_loadedCar = car;
}

void SceneMenuGarage::driveIn(int car) {
    loadCar(car);
    m_transState = TRANS_PARKED;
}

void SceneMenuGarage::driveIn() {
    m_transState = TRANS_PARKED;
}

void SceneMenuGarage::driveOut() {}

void SceneMenuGarage::update(int) {}

void SceneMenuGarage::switchCar(int car, int) {
    m_loadedCar = car;
}
