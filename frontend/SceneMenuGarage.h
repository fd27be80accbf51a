#pragma once

class CarModel;

// The 3D garage behind the front end's menus: an environment (garage or alley), the car on show
// and its floor reflection, and the car's drive out of the picture and back in when the player
// switches cars.
class SceneMenuGarage {
public:
    // Transition states of the car on show.
    static constexpr int TRANS_HIDDEN = 0;
    static constexpr int TRANS_PARKED = 1;
    static constexpr int TRANS_DRIVE_OUT = 2;
    static constexpr int TRANS_DRIVE_IN = 3;

    SceneMenuGarage() = default;
    SceneMenuGarage(const SceneMenuGarage&) = delete;
    SceneMenuGarage& operator=(const SceneMenuGarage&) = delete;

    // Builds both environments, once.
    void load();
    bool isLoaded() const { return m_loaded; }
    // Shows environment 0 (garage) or 1 (alley), or none with -1.
    void setEnvironment(int environment);
    int getEnvironment() const { return m_environment; }
    // Requests a car through the background loader; direction is the sign of the old car's way
    // out (-1 for the next car of the carousel, +1 for the previous).
    void switchCar(int car, int direction);
    // Builds a car at once on the calling thread.
    void loadCar(int car);
    void driveIn(int car);
    void driveIn();
    void driveOut();
    void update(int dt);
    int getTransState() const { return m_transState; }
    int getLoadedCar() const { return m_loadedCar; }
    // The car on show and its mirrored copy (null before the first car).
    CarModel* getCarModel() const { return nullptr; }
    CarModel* getReflectionCarModel() const { return nullptr; }

private:
    bool m_loaded = false;
    int m_environment = 0;
    int m_loadedCar = -1;
    int m_transState = TRANS_PARKED;
};
