// The garage scene over the real engine and sample folder: car switches through the background
// loader (held at its start by a gate, so every interleaving is chosen by the test), direct loads,
// environments, the drive motion, the locked look and the ride height recorded for owned cars.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/tables/UpgradeTree.h"
#include "framework/AnimPlayer3D.h"
#include "frontend/SceneMenuGarageEnvironment.h"
#include "frontend/ThreadedMenuCarLoad.h"
#include "m3g/Group.h"
#include "m3g/Mesh.h"
#include "m3g/Texture2D.h"
#include "tests/frontend/MenuFixture.h"
#include "tests/frontend/SceneMenuTestAccess.h"
#include "track/CarModel.h"

struct SceneMenuTestAccess::Garage {
    static ThreadedMenuCarLoad* loader(const SceneMenuGarage& g) { return g.m_loader; }
    static SceneMenuGarageEnvironment* environment(const SceneMenuGarage& g, int e) {
        return g.m_environments[e];
    }
    static void setState(SceneMenu& m, int state) { m.m_state = state; }
    static void setCarOwned(SceneMenu& m, bool owned) { m.m_currentCarOwned = owned; }
    static void setLoaderWait(SceneMenuGarage& g, long ms) { g.m_loaderWaitMs = ms; }
};

namespace {

using Probe = SceneMenuTestAccess::Garage;
constexpr int ONE = 1 << 16;

// Holds every background load at its start while shut and records the car of each load that
// reached it.
struct LoadGate {
    static inline std::mutex mutex;
    static inline std::condition_variable changed;
    static inline bool shut = false;
    static inline std::vector<int> cars;

    static void pass(ThreadedMenuCarLoad* loader) {
        std::unique_lock<std::mutex> lock(mutex);
        cars.push_back(loader->getCar());
        changed.notify_all();
        changed.wait(lock, [] { return !shut; });
    }
    static void setShut(bool value) {
        std::lock_guard<std::mutex> lock(mutex);
        shut = value;
        changed.notify_all();
    }
    // Until n loads have reached the gate (bounded); the cars seen.
    static std::vector<int> await(size_t n) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(20), [n] { return cars.size() >= n; });
        return cars;
    }
    static std::vector<int> seen() {
        std::lock_guard<std::mutex> lock(mutex);
        return cars;
    }
};

class GarageTest : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        if (HasFatalFailure()) return;
        startMenu(-1);
        {
            std::lock_guard<std::mutex> lock(LoadGate::mutex);
            LoadGate::cars.clear();
            LoadGate::shut = false;
        }
        ThreadedMenuCarLoad::setGate(&LoadGate::pass);
        garage = std::make_unique<SceneMenuGarage>();
    }
    void TearDown() override {
        LoadGate::setShut(false);
        garage.reset();
        ThreadedMenuCarLoad::setGate(nullptr);
        MenuFixture::TearDown();
    }

    // The garage built, showing the garage environment and car `car` parked.
    void parkCar(int car) {
        garage->load();
        garage->setEnvironment(SceneMenuGarage::ENVIRONMENT_GARAGE);
        garage->loadCar(car);
        ASSERT_EQ(garage->getTransState(), SceneMenuGarage::TRANS_PARKED);
    }
    // Frames of the garage of dt ms; the loaded car after each.
    std::vector<int> updates(int n, int dt = 100) {
        std::vector<int> shown;
        for (int i = 0; i < n; ++i) {
            garage->update(dt);
            shown.push_back(garage->getLoadedCar());
        }
        return shown;
    }
    // Lets the running background load end and the next frame take its result.
    void finishLoad() {
        LoadGate::setShut(false);
        ASSERT_TRUE(garage->waitForLoader(20000));
        garage->update(0);
    }
    // A background load of car 3 by g (built, showing the garage environment, the car hidden),
    // held at its start; every wait of g for it gives up at once. The loader, with a reference
    // for the test.
    ThreadedMenuCarLoad* holdLoad(SceneMenuGarage& g) {
        {
            std::lock_guard<std::mutex> lock(LoadGate::mutex);
            LoadGate::cars.clear();
        }
        g.load();
        Probe::setLoaderWait(g, 0);
        g.setTransState(SceneMenuGarage::TRANS_HIDDEN);
        LoadGate::setShut(true);
        g.switchCar(3, -1);
        EXPECT_EQ(LoadGate::await(1), std::vector<int>{3});
        ThreadedMenuCarLoad* loader = Probe::loader(g);
        if (loader) loader->_incRef();
        return loader;
    }
    // Lets a held load go and waits (bounded) until its thread has ended and let go of it.
    static void releaseAndAwaitEnd(ThreadedMenuCarLoad* loader) {
        LoadGate::setShut(false);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while ((loader->isAlive() || loader->getRefCount() > 1) &&
               std::chrono::steady_clock::now() < deadline)
            midp::Thread::yield();
        ASSERT_FALSE(loader->isAlive());
        ASSERT_EQ(loader->getRefCount(), 1);  // the test's
    }
    // A car the new career has not unlocked (-1 when every car is open).
    int lockedCar() {
        for (int car = 0; car < engine().getNumCars(); ++car)
            if (!engine().isCarUnlocked(car)) return car;
        return -1;
    }

    std::unique_ptr<SceneMenuGarage> garage;
};

// Swipes made while a car loads only change the wanted car: the running load ends, its stale
// result is replaced by a load of the last car asked for, and only that car is ever shown.
TEST_F(GarageTest, QuickSwitchesLoadOnlyTheLastCar) {
    parkCar(0);
    LoadGate::setShut(true);
    garage->switchCar(1, -1);
    std::vector<int> shown = updates(4);  // driven out: the loader starts
    EXPECT_EQ(garage->getTransState(), SceneMenuGarage::TRANS_HIDDEN);
    EXPECT_EQ(LoadGate::await(1), std::vector<int>{1});
    garage->switchCar(2, -1);
    garage->switchCar(3, -1);
    garage->switchCar(4, -1);

    finishLoad();  // the result for car 1 is stale: car 4 loads
    EXPECT_EQ(LoadGate::await(2), (std::vector<int>{1, 4}));
    EXPECT_EQ(garage->getLoadedCar(), 0);
    finishLoad();
    EXPECT_EQ(garage->getTransState(), SceneMenuGarage::TRANS_DRIVE_IN);
    std::vector<int> more = updates(5);
    shown.insert(shown.end(), more.begin(), more.end());
    EXPECT_EQ(garage->getTransState(), SceneMenuGarage::TRANS_PARKED);
    ASSERT_NE(garage->getCarModel(), nullptr);
    EXPECT_EQ(garage->getCarModel()->getCarIndex(), 4);
    EXPECT_EQ(garage->getReflectionCarModel()->getCarIndex(), 4);
    for (int car : shown) EXPECT_TRUE(car == 0 || car == 4) << car;
    EXPECT_EQ(LoadGate::seen().size(), 2u);
}

// A swipe while the old car is still driving out changes the car of the loader that has not
// started yet: only the new car is loaded.
TEST_F(GarageTest, ASwitchWhileDrivingOutRetargetsTheWaitingLoader) {
    parkCar(0);
    garage->switchCar(1, -1);
    updates(2);
    EXPECT_EQ(garage->getTransState(), SceneMenuGarage::TRANS_DRIVE_OUT);
    garage->switchCar(2, -1);
    updates(2);
    EXPECT_EQ(LoadGate::await(1), std::vector<int>{2});
    finishLoad();
    EXPECT_EQ(garage->getLoadedCar(), 2);
    EXPECT_EQ(LoadGate::seen(), std::vector<int>{2});
}

// A direct load (a screen being set up) while a background load runs shows the direct car; the
// background result is dropped when it arrives.
TEST_F(GarageTest, ADirectLoadDuringABackgroundLoadWins) {
    parkCar(0);
    LoadGate::setShut(true);
    garage->switchCar(1, -1);
    updates(4);
    LoadGate::await(1);
    LoadGate::setShut(false);
    garage->loadCar(2);  // while the background load may still run
    EXPECT_EQ(garage->getLoadedCar(), 2);
    EXPECT_EQ(garage->getTransState(), SceneMenuGarage::TRANS_DRIVE_IN);  // it was hidden
    ASSERT_TRUE(garage->waitForLoader(20000));
    updates(6);
    EXPECT_EQ(Probe::loader(*garage), nullptr);
    EXPECT_EQ(garage->getLoadedCar(), 2);
    EXPECT_EQ(garage->getCarModel()->getCarIndex(), 2);
    EXPECT_EQ(garage->getTransState(), SceneMenuGarage::TRANS_PARKED);
}

// A switch while the car is hidden starts the load at once; a loader started that way is not
// started a second time when the old car drives in and out again before its load has begun.
TEST_F(GarageTest, ASwitchWhileHiddenStartsAtOnceAndOnlyOnce) {
    parkCar(0);
    garage->setTransState(SceneMenuGarage::TRANS_HIDDEN);
    LoadGate::setShut(true);
    garage->switchCar(1, 1);
    EXPECT_EQ(LoadGate::await(1), std::vector<int>{1});
    garage->driveIn();
    updates(9);  // in, then out again for the waiting load, then hidden
    EXPECT_EQ(garage->getTransState(), SceneMenuGarage::TRANS_HIDDEN);
    finishLoad();
    EXPECT_EQ(garage->getLoadedCar(), 1);
    EXPECT_EQ(garage->getTransState(), SceneMenuGarage::TRANS_DRIVE_IN);
    EXPECT_EQ(LoadGate::seen(), std::vector<int>{1});
}

// The drive of a switch: the old car accelerates away along its direction for 400 ms, is hidden
// while the next loads, and the new car arrives from the other side, slowing down.
TEST_F(GarageTest, TheDriveOutAndInFollowTheirCurves) {
    parkCar(0);
    LoadGate::setShut(true);
    garage->switchCar(1, -1);
    struct Step {
        int dt;
        int position;  // 16.16
        int state;
    };
    const Step out[] = {{100, -ONE / 2, SceneMenuGarage::TRANS_DRIVE_OUT},
                        {100, -2 * ONE, SceneMenuGarage::TRANS_DRIVE_OUT},
                        {100, -9 * ONE / 2, SceneMenuGarage::TRANS_DRIVE_OUT},
                        {100, -9 * ONE / 2, SceneMenuGarage::TRANS_HIDDEN}};
    for (const Step& s : out) {
        garage->update(s.dt);
        EXPECT_NEAR(garage->getCarPositionF(), s.position, 2) << s.dt;
        EXPECT_EQ(garage->getTransState(), s.state);
    }
    finishLoad();
    EXPECT_EQ(garage->getCarPositionF(), 8 * ONE);
    const Step in[] = {{100, 9 * ONE / 2, SceneMenuGarage::TRANS_DRIVE_IN},
                       {100, 2 * ONE, SceneMenuGarage::TRANS_DRIVE_IN},
                       {100, ONE / 2, SceneMenuGarage::TRANS_DRIVE_IN},
                       {100, 0, SceneMenuGarage::TRANS_PARKED}};
    for (const Step& s : in) {
        garage->update(s.dt);
        EXPECT_NEAR(garage->getCarPositionF(), s.position, 2) << s.dt;
        EXPECT_EQ(garage->getTransState(), s.state);
    }
}

// Without a car, choosing an environment only records it; the next car is built with that
// environment's map and carries its roots; a later change moves the roots over.
TEST_F(GarageTest, EnvironmentsHangUnderTheCarOnShow) {
    garage->load();
    SceneMenuGarageEnvironment* garageEnv = Probe::environment(*garage, SceneMenuGarage::ENVIRONMENT_GARAGE);
    SceneMenuGarageEnvironment* alley = Probe::environment(*garage, SceneMenuGarage::ENVIRONMENT_ALLEY);
    ASSERT_NE(alley->m_mainNode, nullptr);
    ASSERT_NE(garageEnv->m_secondNode, nullptr);
    EXPECT_EQ(alley->m_secondNode, nullptr);
    for (int id : {54, 55, 56}) {
        auto* floor = m3g::m3g_cast<m3g::Mesh>(garageEnv->m_mainNode->find(id));
        ASSERT_NE(floor, nullptr) << id;
        EXPECT_EQ(floor->getAppearance(0), AppEngine::getLibraryAppearance(7)) << id;
    }
    for (int i = 0; i < SceneMenuGarageEnvironment::PLAYER_COUNT; ++i) {
        ASSERT_NE(garageEnv->m_players[i], nullptr) << i;
        EXPECT_NE(garageEnv->m_players[i]->m_animNode->getParent(), nullptr) << i;
        EXPECT_EQ(alley->m_players[i], nullptr);
    }
    const int before = garageEnv->m_players[0]->getAnimTime();
    garage->update(100);  // the garage on show: its pieces move
    EXPECT_NE(garageEnv->m_players[0]->getAnimTime(), before);
    garage->setEnvironment(SceneMenuGarage::ENVIRONMENT_ALLEY);
    EXPECT_EQ(garage->getEnvironment(), SceneMenuGarage::ENVIRONMENT_ALLEY);
    EXPECT_EQ(alley->m_mainNode->getParent(), nullptr);

    garage->loadCar(0);
    CarModel* car = garage->getCarModel();
    ASSERT_NE(car, nullptr);
    m3g::Group* group = car->getRenderGroup();
    EXPECT_EQ(alley->m_mainNode->getParent(), group);
    ASSERT_NE(car->getHemisphereMap(), nullptr);
    EXPECT_EQ(car->getHemisphereMap()->getImage(), alley->m_envMap);
    EXPECT_EQ(garage->getReflectionCarModel()->getRenderGroup()->getParent(), group);

    garage->setEnvironment(SceneMenuGarage::ENVIRONMENT_GARAGE);
    EXPECT_EQ(alley->m_mainNode->getParent(), nullptr);
    EXPECT_EQ(garageEnv->m_mainNode->getParent(), group);
    EXPECT_EQ(garageEnv->m_secondNode->getParent(), group);
    EXPECT_EQ(car->getHemisphereMap()->getImage(), garageEnv->m_envMap);
    garage->setEnvironment(SceneMenuGarage::ENVIRONMENT_NONE);
    EXPECT_EQ(garageEnv->m_mainNode->getParent(), nullptr);
}

// A locked car looks locked only on the buy screens; the front end's state is the one when the
// loader was made, not when it runs.
TEST_F(GarageTest, TheLockedLookOnlyOnTheBuyScreens) {
    const int car = lockedCar();
    ASSERT_GE(car, 0);
    struct Case {
        int state;
        bool locked;
    };
    const Case cases[] = {{SceneMenu::STATE_BUY_CAR, true},
                          {SceneMenu::STATE_GARAGE_BUY_CAR, true},
                          {SceneMenu::STATE_QUICK_RACE, false},
                          {SceneMenu::STATE_CAR_SELECT, false}};
    for (const Case& c : cases) {
        SceneMenuGarage direct;
        Probe::setState(menu(), c.state);
        direct.loadCar(car);
        ASSERT_NE(direct.getCarModel(), nullptr);
        EXPECT_EQ(direct.getCarModel()->isLocked(), c.locked) << c.state;
        EXPECT_EQ(direct.getReflectionCarModel()->isLocked(), c.locked) << c.state;
    }

    Probe::setState(menu(), SceneMenu::STATE_BUY_CAR);
    LoadGate::setShut(true);
    garage->setTransState(SceneMenuGarage::TRANS_HIDDEN);
    garage->switchCar(car, -1);
    LoadGate::await(1);
    Probe::setState(menu(), SceneMenu::STATE_QUICK_RACE);
    finishLoad();
    ASSERT_NE(garage->getCarModel(), nullptr);
    EXPECT_TRUE(garage->getCarModel()->isLocked());
}

// An owned car is dressed with its own recorded ride height; one without a recorded height gets
// its model's default recorded, by the frame that takes the result, not by the loader.
TEST_F(GarageTest, AnOwnedCarWithoutAHeightGetsItsDefaultRecordedAtTheHandOver) {
    Probe::setCarOwned(menu(), true);
    const int active = engine().rmsGetActiveCarIndex();
    engine().rmsSetCarSusHeight(1, 3 * ONE / 10);
    parkCar(1);
    EXPECT_EQ(garage->getCarModel()->getChassisYF(), 3 * ONE / 10);
    EXPECT_EQ(garage->getReflectionCarModel()->getChassisYF(), 3 * ONE / 10);
    EXPECT_EQ(engine().rmsGetCarSusHeight(1), 3 * ONE / 10);

    ASSERT_FALSE(engine().rmsGetCarSusHeightSet(2));
    garage->switchCar(2, -1);
    updates(4);
    ASSERT_TRUE(garage->waitForLoader(20000));
    EXPECT_FALSE(engine().rmsGetCarSusHeightSet(2));  // the loader wrote nothing
    garage->update(0);
    ASSERT_EQ(garage->getLoadedCar(), 2);
    EXPECT_TRUE(engine().rmsGetCarSusHeightSet(2));
    EXPECT_EQ(engine().rmsGetCarSusHeight(2), garage->getCarModel()->getDefaultChassisYF());
    EXPECT_NE(engine().rmsGetCarSusHeight(2), 0);
    EXPECT_EQ(engine().rmsGetActiveCarIndex(), active);  // recorded for the car shown, not the active one
}

// A loader still waiting when a direct load of its car replaces it never delivers what it read
// before: the ride height bought after the direct load stays, whatever the player swipes next.
TEST_F(GarageTest, AWaitingLoaderReplacedByADirectLoadLeavesABoughtRideHeight) {
    Probe::setCarOwned(menu(), true);
    parkCar(0);
    ASSERT_FALSE(engine().rmsGetCarSusHeightSet(1));
    garage->switchCar(1, -1);  // waits for the old car to drive out
    garage->loadCar(1);        // a screen is set up with car 1 at once
    ASSERT_EQ(garage->getLoadedCar(), 1);
    const int bought = engine().rmsGetCarSusHeight(1) + ONE / 64;
    engine().rmsSetCarSusHeight(1, bought);

    // Away to car 2 and straight back to car 1, while the loads are held.
    LoadGate::setShut(true);
    garage->switchCar(2, -1);
    updates(5);
    LoadGate::await(1);
    garage->switchCar(1, 1);
    for (int i = 0; i < 4 && (Probe::loader(*garage) || garage->getLoadedCar() != 1); ++i) {
        LoadGate::setShut(false);
        ASSERT_TRUE(garage->waitForLoader(20000));
        LoadGate::setShut(true);
        garage->update(100);
    }
    LoadGate::setShut(false);
    ASSERT_EQ(garage->getLoadedCar(), 1);
    EXPECT_EQ(engine().rmsGetCarSusHeight(1), bought);
    EXPECT_EQ(garage->getCarModel()->getChassisYF(), bought);
}

// A car the front end shows as the player's wears its installed wheels and body kit; any other
// car shows as it comes.
TEST_F(GarageTest, OnlyAnOwnedCarWearsItsInstalledParts) {
    engine().purchaseCareerTunerAccessory(1, UpgradeType::VISUAL, AppEngine::WHEELS_GROUP, 2);
    engine().purchaseCareerTunerAccessory(1, UpgradeType::VISUAL, AppEngine::BODY_KIT_GROUP, 1);
    for (bool owned : {false, true}) {
        Probe::setCarOwned(menu(), owned);
        SceneMenuGarage direct;
        direct.loadCar(1);
        for (CarModel* model : {direct.getCarModel(), direct.getReflectionCarModel()}) {
            ASSERT_NE(model, nullptr);
            EXPECT_EQ(model->getWheelIndex(), owned ? 2 : 0) << owned;
            EXPECT_EQ(model->hasBodykit(), owned) << owned;
        }
    }
}

// The front end ended while its garage loads a car: the end waits for the load, which uses
// nothing of the ended front end (its settings were read when it started).
TEST_F(GarageTest, EndingTheFrontEndWaitsForARunningLoad) {
    SceneMenu& m = menu();
    Probe::setCarOwned(m, true);
    SceneMenuGarage& menuGarage = m.getGarage();
    menuGarage.setTransState(SceneMenuGarage::TRANS_HIDDEN);
    LoadGate::setShut(true);
    menuGarage.switchCar(3, -1);
    LoadGate::await(1);
    ThreadedMenuCarLoad* loader = Probe::loader(menuGarage);
    ASSERT_NE(loader, nullptr);
    loader->_incRef();
    EXPECT_TRUE(loader->getSettings().owned);
    Probe::setCarOwned(m, false);  // read once, at the start

    LoadGate::setShut(false);
    m.end();
    EXPECT_FALSE(loader->isAlive());
    EXPECT_EQ(loader->getStatus(), ThreadedMenuCarLoad::STATUS_DONE);
    ASSERT_NE(loader->getCarModel(), nullptr);
    EXPECT_TRUE(loader->hasFoundDefaultHeight());
    midp::DECREF(loader);
    EngineTestAccess::setScene(engine(), nullptr);  // ended already
}

// The front end ended (and freed, with its garage and the garage's maps) while its garage's
// background load was held at its start, past every bound its end waits: let go, the load builds
// nothing more and touches nothing of what went.
TEST_F(GarageTest, ALoadHeldPastTheFrontEndsEndBuildsNothingMore) {
    SceneMenu& m = menu();
    ThreadedMenuCarLoad* loader = holdLoad(m.getGarage());
    ASSERT_NE(loader, nullptr);
    m.end();  // the wait gives up at once: the load is still held
    EngineTestAccess::setScene(engine(), nullptr);
    releaseAndAwaitEnd(loader);
    EXPECT_EQ(loader->getStatus(), ThreadedMenuCarLoad::STATUS_ABANDONED);
    EXPECT_EQ(loader->getCarModel(), nullptr);
    EXPECT_EQ(loader->getReflectionCarModel(), nullptr);
    midp::DECREF(loader);
}

// The garage's other bounded waits for a held load: its destruction, and a direct load, which
// builds its own car at once. The load let go of past them builds nothing more.
TEST_F(GarageTest, ALoadLetGoOfPastTheGaragesBoundBuildsNothingMore) {
    struct Case {
        const char* name;
        void (*letGo)(std::unique_ptr<SceneMenuGarage>& g);
    };
    const Case cases[] = {
        {"garage destroyed", [](std::unique_ptr<SceneMenuGarage>& g) { g.reset(); }},
        {"direct load", [](std::unique_ptr<SceneMenuGarage>& g) { g->loadCar(2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        garage = std::make_unique<SceneMenuGarage>();
        ThreadedMenuCarLoad* loader = holdLoad(*garage);
        ASSERT_NE(loader, nullptr);
        c.letGo(garage);
        releaseAndAwaitEnd(loader);
        EXPECT_EQ(loader->getStatus(), ThreadedMenuCarLoad::STATUS_ABANDONED);
        EXPECT_EQ(loader->getCarModel(), nullptr);
        midp::DECREF(loader);
        if (garage) {
            EXPECT_EQ(garage->getLoadedCar(), 2);
            EXPECT_EQ(Probe::loader(*garage), nullptr);
        }
    }
}

// The map a loader's car reflects is the loader's while it builds: the environment that holds it
// may go meanwhile (a load past its owner's bound).
TEST_F(GarageTest, ALoaderHoldsTheMapItsCarReflects) {
    garage->load();
    m3g::Image2D* map = Probe::environment(*garage, SceneMenuGarage::ENVIRONMENT_GARAGE)->m_envMap;
    ASSERT_NE(map, nullptr);
    auto* loader = new ThreadedMenuCarLoad(0, map);
    loader->_incRef();
    garage.reset();  // the environments go, and their references to their maps
    loader->loadCar();
    ASSERT_NE(loader->getCarModel(), nullptr);
    ASSERT_NE(loader->getCarModel()->getHemisphereMap(), nullptr);
    EXPECT_EQ(loader->getCarModel()->getHemisphereMap()->getImage(), map);
    midp::DECREF(loader);
}

}  // namespace
