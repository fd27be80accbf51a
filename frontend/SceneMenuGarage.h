#pragma once

#include "runtime/util/array.h"

class CarModel;
class ThreadedMenuCarLoad;
struct SceneMenuGarageEnvironment;
namespace m3g {
class Image2D;
}

// The 3D garage behind the front end's menus: an environment (garage or alley), the car on show
// and its floor reflection, and the car's drive out of the picture and back in when the player
// switches cars. Main thread only, except load and a direct load, which the front end's loading
// thread may run while the main thread draws the loading screen.
//
// A switch drives the old car away (TRANS_DRIVE_OUT, DRIVE_MS), builds the next car on a
// background loader while the car is hidden, and drives the new one in (TRANS_DRIVE_IN). One
// loader runs at a time; requests made meanwhile only change the wanted car, and a finished load
// of a car no longer wanted is replaced by a load of the wanted one. A direct load (loadCar)
// fixes the car: the background loader, waiting or running, is dropped with it. Car loads never overlap (a
// direct load first lets a running background load end): every car load dresses the shared
// library appearances, which the car on show wears too (and it is normally hidden meanwhile).
class SceneMenuGarage {
public:
    // Transition states of the car on show.
    static constexpr int TRANS_HIDDEN = 0;
    static constexpr int TRANS_PARKED = 1;
    static constexpr int TRANS_DRIVE_OUT = 2;
    static constexpr int TRANS_DRIVE_IN = 3;

    static constexpr int ENVIRONMENT_NONE = -1;
    static constexpr int ENVIRONMENT_GARAGE = 0;
    static constexpr int ENVIRONMENT_ALLEY = 1;

    // A drive out or in lasts this long and covers DRIVE_DISTANCE (16.16) along z.
    static constexpr int DRIVE_MS = 400;
    static constexpr int DRIVE_DISTANCE = 8 << 16;
    // Degrees of wheel turn per unit of travel (16.16).
    static constexpr int WHEEL_DEGREES_PER_UNIT = 80 << 16;
    // How long the front end's end, the garage's destruction and a direct load wait for a running
    // loader.
    static constexpr long LOADER_WAIT_MS = 5000;

    SceneMenuGarage();
    ~SceneMenuGarage();
    SceneMenuGarage(const SceneMenuGarage&) = delete;
    SceneMenuGarage& operator=(const SceneMenuGarage&) = delete;

    // Builds both environments, once.
    void load();
    bool isLoaded() const { return m_loaded; }
    // Shows environment 0 (garage) or 1 (alley), or none with -1. Without a car it is only
    // recorded; the next car is built with its map.
    void setEnvironment(int environment);
    int getEnvironment() const { return m_environment; }
    // Requests a car through the background loader; direction is the sign of the old car's way
    // out (-1 for the next car of the carousel, +1 for the previous).
    void switchCar(int car, int direction);
    // Builds a car at once on the calling thread (unless it is on show in this environment) and
    // parks it, or drives it in when the car was hidden.
    void loadCar(int car);
    void driveIn(int car);
    void driveIn();
    void driveOut();
    // Changes the transition state; a hidden car is not driven out, a parked one not driven in,
    // and the current state is not entered again.
    void setTransState(int state);
    // Places both models at z = position (16.16) and turns their wheels to match.
    void setCarPositionF(int position);
    // Takes a finished loader's models for car at position; the environment hangs under the new
    // car. Records a default ride height the loader found (on the calling thread).
    void setCarFromLoadObject(ThreadedMenuCarLoad* loader, int car, int position);
    // Once per frame while loaded: animation, the loader's hand-over, the drive motion.
    void update(int dt);
    // Waits, polling every 1 ms, at most boundMs, until no loader thread runs. True when none
    // runs; otherwise prints one line and returns false.
    bool waitForLoader(long boundMs);
    // Ends the background load, as the garage's owner goes: waits for a running loader at most the
    // garage's bound (LOADER_WAIT_MS), then lets go of it; one still running is abandoned (it
    // builds nothing more and touches nothing of the garage). True when none was left running.
    bool endLoader();

    int getTransState() const { return m_transState; }
    int getLoadedCar() const { return m_loadedCar; }
    int getCarPositionF() const { return m_carPosition; }
    // The car on show and its mirrored copy (null before the first car).
    CarModel* getCarModel() const { return m_model; }
    CarModel* getReflectionCarModel() const { return m_reflectionModel; }

private:
    friend class SceneMenuTestAccess;  // the tests' access class (tests/frontend/SceneMenuTestAccess.h)
    // The environment on show, null with none.
    SceneMenuGarageEnvironment* shownEnvironment() const;
    // The map the next car reflects: the shown environment's, null with none.
    m3g::Image2D* environmentMap() const;
    // Creates the loader for car (one reference), not started.
    void createLoader(int car);
    void startLoader();
    // Lets go of the loader, started or not (a running thread holds its own reference); a started
    // one is abandoned, as nobody will take its result.
    void dropLoader();
    // Detaches the environment's roots and the reflection from the car on show.
    void detachFromCar();

    bool m_loaded = false;
    midp::array<SceneMenuGarageEnvironment*> m_environments;
    int m_environment = ENVIRONMENT_GARAGE;
    CarModel* m_model = nullptr;            // one reference
    CarModel* m_reflectionModel = nullptr;  // one reference
    int m_loadedCar = -1;
    int m_loadedEnvironment = ENVIRONMENT_GARAGE;
    ThreadedMenuCarLoad* m_loader = nullptr;  // one reference
    // Whether m_loader's thread was started (its status reads 0 until its body begins).
    bool m_loaderStarted = false;
    bool m_carFixed = false;
    int m_loadingCar = -1;
    int m_requestedCar = -1;
    int m_transState = TRANS_PARKED;
    int m_transTime = 0;
    int m_carPosition = 0;
    int m_driveDirection = 1;
    int m_nextDriveDirection = 1;
    // The bound of every wait for a running loader (LOADER_WAIT_MS; tests shorten it).
    long m_loaderWaitMs = LOADER_WAIT_MS;
};
