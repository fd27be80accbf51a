// The garage scene: its two environments, the car on show with its reflection, the drive out and
// in of a car switch, and the hand-over of the background car loads.
#include "frontend/SceneMenuGarage.h"

#include <chrono>
#include <cstdio>

#include "engine/loop/AppEngine.h"
#include "framework/MathExt.h"
#include "frontend/MenuIds.h"
#include "frontend/SceneMenu.h"
#include "frontend/SceneMenuGarageEnvironment.h"
#include "frontend/ThreadedMenuCarLoad.h"
#include "m3g/Group.h"
#include "m3g/Image2D.h"
#include "track/CarModel.h"

namespace {

constexpr int ONE = 1 << 16;

// The resources of the two environments.
constexpr int GARAGE_ENV_MAP = 118;
constexpr int GARAGE_TEXTURE = 123;
constexpr int GARAGE_NODE = 423;
constexpr int GARAGE_APPEARANCE = 6;
constexpr int GARAGE_SECOND_TEXTURE = 122;
constexpr int GARAGE_SECOND_NODE = 424;
constexpr int GARAGE_SECOND_APPEARANCE = 17;
constexpr int ALLEY_ENV_MAP = 115;
constexpr int ALLEY_TEXTURE = 70;
constexpr int ALLEY_NODE = 414;
constexpr int ALLEY_APPEARANCE = 5;

void removeFrom(m3g::Group* group, m3g::Node* node) {
    if (group && node && node->getParent() == group) group->removeChild(node);
}

SceneMenu* currentMenu() {
    AppEngine* engine = AppEngine::getCanvas();
    return engine ? dynamic_cast<SceneMenu*>(engine->getSceneMenu()) : nullptr;
}

}  // namespace

SceneMenuGarage::SceneMenuGarage() : m_environments(2) {
    for (int i = 0; i < m_environments.length; ++i) m_environments[i] = new SceneMenuGarageEnvironment();
}

SceneMenuGarage::~SceneMenuGarage() {
    // A running load uses the engine's caches and appearance library: let it end first. One
    // still running past the bound holds the map it reflects and builds nothing more.
    endLoader();
    detachFromCar();
    for (int i = 0; i < m_environments.length; ++i) delete m_environments[i];
    midp::releaseRef(m_model);
    midp::releaseRef(m_reflectionModel);
}

void SceneMenuGarage::load() {
    if (m_loaded) return;
    m_environments[ENVIRONMENT_GARAGE]->loadItems(GARAGE_ENV_MAP, GARAGE_TEXTURE, GARAGE_NODE,
                                                  GARAGE_APPEARANCE, GARAGE_SECOND_TEXTURE,
                                                  GARAGE_SECOND_NODE, GARAGE_SECOND_APPEARANCE);
    m_environments[ENVIRONMENT_ALLEY]->loadItems(ALLEY_ENV_MAP, ALLEY_TEXTURE, ALLEY_NODE, ALLEY_APPEARANCE);
    m_loaded = true;
}

SceneMenuGarageEnvironment* SceneMenuGarage::shownEnvironment() const {
    return m_environment >= 0 && m_environment < m_environments.length ? m_environments[m_environment]
                                                                       : nullptr;
}

m3g::Image2D* SceneMenuGarage::environmentMap() const {
    SceneMenuGarageEnvironment* environment = shownEnvironment();
    return environment ? environment->m_envMap : nullptr;
}

void SceneMenuGarage::detachFromCar() {
    m3g::Group* group = m_model ? m_model->getRenderGroup() : nullptr;
    if (!group) return;
    if (SceneMenuGarageEnvironment* environment = shownEnvironment()) {
        removeFrom(group, environment->m_mainNode);
        removeFrom(group, environment->m_secondNode);
    }
    if (m_reflectionModel) removeFrom(group, m_reflectionModel->getRenderGroup());
}

void SceneMenuGarage::setEnvironment(int environment) {
    if (environment < ENVIRONMENT_NONE || environment >= m_environments.length) return;
    m3g::Group* group = m_model ? m_model->getRenderGroup() : nullptr;
    if (group) {
        if (SceneMenuGarageEnvironment* previous = shownEnvironment()) {
            removeFrom(group, previous->m_mainNode);
            removeFrom(group, previous->m_secondNode);
        }
        if (environment != ENVIRONMENT_NONE) {
            SceneMenuGarageEnvironment* next = m_environments[environment];
            if (next->m_mainNode) group->addChild(next->m_mainNode);
            if (next->m_secondNode) group->addChild(next->m_secondNode);
            m_model->addReflections(next->m_envMap);
        }
    }
    m_environment = environment;
}

void SceneMenuGarage::createLoader(int car) {
    midp::assignRef(m_loader, new ThreadedMenuCarLoad(car, environmentMap()));
    m_loaderStarted = false;
}

void SceneMenuGarage::startLoader() {
    m_loaderStarted = true;
    m_loader->startOnClock();
}

void SceneMenuGarage::dropLoader() {
    // Nobody takes the result of a loader let go of: one still running builds nothing more.
    if (m_loader && m_loaderStarted) m_loader->abandon();
    midp::releaseRef(m_loader);
    m_loaderStarted = false;
}

void SceneMenuGarage::switchCar(int car, int direction) {
    m_carFixed = false;
    m_requestedCar = car;
    if (!m_loader) {
        m_loadingCar = car;
        m_nextDriveDirection = direction;
        createLoader(car);
        if (m_transState == TRANS_PARKED) {
            setTransState(TRANS_DRIVE_OUT);  // the loader starts once the car has left
        } else if (m_transState == TRANS_HIDDEN) {
            startLoader();
        }
        return;
    }
    if (m_transState == TRANS_DRIVE_OUT && !m_loaderStarted) {
        m_loadingCar = car;
        m_loader->retarget(car);
    } else if (m_transState == TRANS_PARKED) {
        setTransState(TRANS_DRIVE_OUT);
    }
}

void SceneMenuGarage::loadCar(int car) {
    const bool build = car != m_loadedCar || m_environment != m_loadedEnvironment;
    // Car loads dress the shared library appearances: one at a time.
    if (build) waitForLoader(m_loaderWaitMs);
    // The car is fixed from here on: a background request, waiting, running or done, goes with
    // what it read, so it can neither drive the car out again nor record anything later.
    dropLoader();
    if (build) {
        auto* loader = new ThreadedMenuCarLoad(car, environmentMap());
        loader->_incRef();
        loader->loadCar();
        setCarFromLoadObject(loader, car, 0);
        midp::DECREF(loader);
    }
    m_nextDriveDirection = 1;
    setTransState(m_transState == TRANS_HIDDEN ? TRANS_DRIVE_IN : TRANS_PARKED);
    m_carFixed = true;
}

void SceneMenuGarage::driveIn(int car) {
    if (car != m_loadedCar || m_environment != m_loadedEnvironment) {
        loadCar(car);
    } else {
        dropLoader();  // the car on show is fixed, as after a direct load
    }
    m_carFixed = true;
    driveIn();
}

void SceneMenuGarage::driveIn() {
    m_nextDriveDirection = 1;
    setTransState(TRANS_DRIVE_IN);
}

void SceneMenuGarage::driveOut() {
    m_nextDriveDirection = 1;
    setTransState(TRANS_DRIVE_OUT);
}

void SceneMenuGarage::setTransState(int state) {
    // A hidden car is not driven out, a parked one not driven in.
    if (state == m_transState || (state == TRANS_DRIVE_OUT && m_transState == TRANS_HIDDEN) ||
        (state == TRANS_DRIVE_IN && m_transState == TRANS_PARKED))
        return;
    const bool visible = state != TRANS_HIDDEN;
    if (m_transState == TRANS_HIDDEN || !visible) {
        if (m_model) m_model->setVisibilityCar(visible);
        if (m_reflectionModel) m_reflectionModel->setVisibilityCar(visible);
    }
    m_transState = state;
    m_transTime = 0;
    if (state == TRANS_DRIVE_IN) {
        SceneMenu* menu = currentMenu();
        if (menu && !menu->isCurrentCarOwned())
            AppEngine::getCanvas()->m_quads.playAnimTo(ANIM_PADLOCK, menu->showPadlock() ? 1 : 0);
    }
    if (state == TRANS_DRIVE_OUT || state == TRANS_DRIVE_IN) m_driveDirection = m_nextDriveDirection;
}

void SceneMenuGarage::setCarPositionF(int position) {
    if (position == m_carPosition) return;
    m_carPosition = position;
    const int wheel = MathExt::normaliseAngleDegreesF(MathExt::Fmul(position, WHEEL_DEGREES_PER_UNIT));
    for (CarModel* model : {m_model, m_reflectionModel}) {
        if (!model) continue;
        model->setCarTranslationx(0, 0, position);
        model->setWheelRotation(wheel);
    }
}

void SceneMenuGarage::setCarFromLoadObject(ThreadedMenuCarLoad* loader, int car, int position) {
    m_loadedCar = car;
    m_loadedEnvironment = m_environment;
    detachFromCar();
    midp::assignRef(m_model, loader->getCarModel());
    midp::assignRef(m_reflectionModel, loader->getReflectionCarModel());
    // Forces the placement of the new models even at the old position.
    if (position == m_carPosition) m_carPosition = position + 1;
    setCarPositionF(position);
    setEnvironment(m_environment);
    if (loader->hasFoundDefaultHeight())
        AppEngine::getCanvas()->rmsSetCarSusHeight(car, loader->getFoundDefaultHeight());
}

bool SceneMenuGarage::waitForLoader(long boundMs) {
    if (!m_loader || !m_loaderStarted) return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    while (m_loader->isAlive()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            std::printf("SceneMenuGarage: the car loader did not end within %ld ms\n", boundMs);
            return false;
        }
        midp::Thread::yield();
    }
    return true;
}

bool SceneMenuGarage::endLoader() {
    const bool ended = waitForLoader(m_loaderWaitMs);
    dropLoader();
    return ended;
}

void SceneMenuGarage::update(int dt) {
    if (SceneMenuGarageEnvironment* environment = shownEnvironment()) environment->update(dt);
    m_transTime += dt;

    // The hand-over of a finished background load.
    if (m_loader && m_loader->getStatus() == ThreadedMenuCarLoad::STATUS_DONE) {
        ThreadedMenuCarLoad* finished = m_loader;
        m_loader = nullptr;  // its reference moves to `finished`
        m_loaderStarted = false;
        if (!m_carFixed) {
            if (m_loadingCar == m_requestedCar) {
                setCarFromLoadObject(finished, m_loadingCar, DRIVE_DISTANCE);
                setTransState(TRANS_DRIVE_IN);
            } else {
                // A newer request came in while it loaded: load that one instead.
                m_loadingCar = m_requestedCar;
                createLoader(m_loadingCar);
                startLoader();
                setTransState(TRANS_DRIVE_OUT);
            }
        }
        midp::DECREF(finished);
    }

    // The drive: t runs from 0 to 1 over DRIVE_MS.
    const int t = MathExt::Fdiv(m_transTime << 16, DRIVE_MS << 16);
    switch (m_transState) {
        case TRANS_DRIVE_OUT:
            if (m_transTime < DRIVE_MS) {
                // Accelerating away.
                setCarPositionF(MathExt::Fmul(DRIVE_DISTANCE, MathExt::Fmul(t, t)) * m_driveDirection);
            } else {
                setTransState(TRANS_HIDDEN);
                if (m_loader && !m_loaderStarted) startLoader();
            }
            break;
        case TRANS_DRIVE_IN:
            if (m_transTime < DRIVE_MS) {
                // Arriving from the other side and slowing down.
                const int rest = ONE - t;
                setCarPositionF(-MathExt::Fmul(DRIVE_DISTANCE, MathExt::Fmul(rest, rest)) * m_driveDirection);
            } else if (m_loader) {
                setTransState(TRANS_DRIVE_OUT);  // a newer request is waiting
            } else {
                setCarPositionF(0);
                setTransState(TRANS_PARKED);
            }
            break;
        case TRANS_PARKED:
            setCarPositionF(0);
            break;
        default:
            break;
    }
}
