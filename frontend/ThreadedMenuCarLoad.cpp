// The garage's car loader: the settings read on the creating thread, and the build of the car and
// its reflection on the loader's own thread or directly.
#include "frontend/ThreadedMenuCarLoad.h"

#include "engine/loop/AppEngine.h"
#include "engine/tables/UpgradeTree.h"
#include "frontend/SceneMenu.h"
#include "m3g/Group.h"
#include "m3g/Image2D.h"
#include "media/MediaClock.h"
#include "track/CarModel.h"

MIDP_DEFINE_CLASS_DESCRIPTOR(ThreadedMenuCarLoad, "game.ThreadedMenuCarLoad", nullptr)

namespace {

std::atomic<ThreadedMenuCarLoad::Gate> g_gate{nullptr};

}  // namespace

ThreadedMenuCarLoad::Settings ThreadedMenuCarLoad::capture(int car) {
    Settings settings;
    AppEngine* engine = AppEngine::getCanvas();
    if (!engine || car < 0 || car >= engine->getNumCars()) return settings;
    auto* menu = dynamic_cast<SceneMenu*>(engine->getSceneMenu());
    const int state = menu ? menu->getState() : -1;
    // Locked cars look locked only on the buy screens.
    settings.lockedLook = !engine->isCarUnlocked(car) &&
                          (state == SceneMenu::STATE_BUY_CAR || state == SceneMenu::STATE_GARAGE_BUY_CAR);
    settings.owned = menu && menu->isCurrentCarOwned();
    if (!settings.owned) return settings;
    settings.wheels = engine->getCarAccessoryLevel(car, UpgradeType::VISUAL, CarModel::GROUP_WHEELS);
    settings.spoiler = engine->getCarAccessoryLevel(car, UpgradeType::VISUAL, CarModel::GROUP_SPOILER);
    settings.vinyl = engine->getCarAccessoryLevel(car, UpgradeType::VISUAL, CarModel::GROUP_VINYL);
    settings.bodyKit = engine->rmsGetCarBodyKit(car);
    settings.color = engine->rmsGetCarColor(car);
    settings.heightSet = engine->rmsGetCarSusHeightSet(car);
    settings.height = engine->rmsGetCarSusHeight(car);
    return settings;
}

ThreadedMenuCarLoad::ThreadedMenuCarLoad(int car, m3g::Image2D* envMap) : m_car(car) {
    // The environment holding the map may go while a load past its garage's bound still runs.
    midp::assignRef(m_envMap, envMap);
}

ThreadedMenuCarLoad::~ThreadedMenuCarLoad() {
    midp::releaseRef(m_model);
    midp::releaseRef(m_reflectionModel);
    midp::releaseRef(m_envMap);
}

midp::Class* ThreadedMenuCarLoad::getClass() {
    return new ThreadedMenuCarLoadClass();
}

void ThreadedMenuCarLoad::setGate(Gate gate) {
    g_gate.store(gate, std::memory_order_release);
}

void ThreadedMenuCarLoad::retarget(int car) {
    m_car = car;
}

void ThreadedMenuCarLoad::startOnClock() {
    // Read now, not when the loader was made: a loader may wait for a car to drive out, and the
    // career may change meanwhile.
    m_settings = capture(m_car);
    m_clock = MediaClock::current();
    m_clock->workStarted();
    start();
}

void ThreadedMenuCarLoad::run() {
    // The runtime's thread wrapper holds a reference to this object while run executes.
    if (Gate gate = g_gate.load(std::memory_order_acquire)) gate(this);
    loadCar(true);
    if (m_clock) m_clock->workEnded();
}

void ThreadedMenuCarLoad::loadCar() {
    m_settings = capture(m_car);
    loadCar(false);
}

bool ThreadedMenuCarLoad::stopsHere() {
    if (!m_abandoned.load(std::memory_order_acquire)) return false;
    m_status.store(STATUS_ABANDONED, std::memory_order_release);
    return true;
}

void ThreadedMenuCarLoad::loadCar(bool flag) {
    // An abandoned load stops between its steps: past its garage's bound it touches as little as
    // it can of what the engine shares (the resource cache, the appearance library).
    if (stopsHere()) return;
    m_status.store(STATUS_LOADING, std::memory_order_release);
    auto* model = new CarModel();
    auto* reflection = new CarModel();
    midp::assignRef(m_model, model);
    midp::assignRef(m_reflectionModel, reflection);
    if (m_settings.lockedLook) {
        model->loadMenuLockedCar(m_car, false, flag);
        if (stopsHere()) return;
        reflection->loadMenuLockedCar(m_car, true, false);
    } else {
        model->loadMenuCar(m_car, false, flag);
        if (stopsHere()) return;
        reflection->loadMenuCar(m_car, true, false);
    }

    if (m_settings.owned) {
        if (stopsHere()) return;
        for (CarModel* m : {model, reflection}) {
            m->loadWheels(m_settings.wheels);
            m->loadSpoiler(m_settings.spoiler);
            m->setVinyls(m_settings.vinyl);
            if (m_settings.heightSet) m->setChassisYF(m_settings.height);
            m->setVisibilityBodykit(m_settings.bodyKit);
            m->setCarColor(m_settings.color);
        }
        // A model that was refused has no ride height to record.
        if (!m_settings.heightSet && model->isLoaded()) {
            m_foundDefaultHeight = true;
            m_foundHeight = model->getChassisYF();
        }
    }

    if (stopsHere()) return;
    model->addReflections(m_envMap);
    model->commit();
    reflection->commit();
    m3g::Group* group = model->getRenderGroup();
    m3g::Group* reflectionGroup = reflection->getRenderGroup();
    if (group && reflectionGroup) group->addChild(reflectionGroup);
    m_status.store(STATUS_DONE, std::memory_order_release);
}
