#pragma once

#include <atomic>
#include <memory>

#include "runtime/lang/Thread.h"

class CarModel;
class MediaClock;
namespace m3g {
class Image2D;
}

MIDP_DECLARE_CLASS_DESCRIPTOR(ThreadedMenuCarLoad);

// Builds the garage's car and its floor reflection: on a thread of its own (startOnClock, the
// background load) or on the calling thread (loadCar, the direct load). Everything it needs of
// the front end and the career is read when the load starts, on the thread that starts it (the
// main thread, or the front end's loading thread for a direct load), so the load itself touches
// neither: the front end may end and the career change meanwhile. A default ride height it finds
// for an owned car without one is handed back (hasFoundDefaultHeight) and recorded by the garage
// on the main thread when it takes the result.
//
// The hand-over is getStatus: the load stores STATUS_DONE (release) after both models are
// complete; the taker reads it (acquire) before it touches them. A started thread holds its own
// reference, and the loader holds one to the map its car reflects, so the garage may let go of a
// running loader at any time, and its environments may go meanwhile. A loader let go of that way
// is abandoned first: nobody takes its result, so it builds nothing more from its next step on,
// and what it built goes with its last reference, on whichever thread drops that.
class ThreadedMenuCarLoad : public midp::Thread {
public:
    static constexpr int STATUS_NOT_STARTED = 0;
    static constexpr int STATUS_LOADING = 1;
    static constexpr int STATUS_DONE = 2;
    static constexpr int STATUS_ABANDONED = 3;  // stopped by abandon before it was done

    // What the load needs of the front end and the career, read for one car.
    struct Settings {
        bool lockedLook = false;  // a locked car on a buy screen
        bool owned = false;       // the car on show is the player's: dress it with its parts
        int wheels = 0;
        int spoiler = 0;
        int vinyl = 0;
        bool bodyKit = false;
        int color = 0;
        bool heightSet = false;
        int height = 0;
    };
    // Reads the settings of a car from the engine's front end (state, ownership flag; none
    // without a front end) and the career. On the thread that owns them.
    static Settings capture(int car);

    // A loader for the car whose reflections show envMap (null for none); the loader holds a
    // reference to it.
    ThreadedMenuCarLoad(int car, m3g::Image2D* envMap);
    ~ThreadedMenuCarLoad() override;

    midp::Class* getClass() override;

    // The thread's body: the background load.
    void run() override;
    // The direct load, on the calling thread: captures the settings, then builds.
    void loadCar();
    // Captures the settings, then starts the thread, counted as work on the media clock until its
    // body returns (a clock that steps with the frames waits for the load).
    void startOnClock();
    // Another car for a loader that has not started.
    void retarget(int car);
    // Nobody will take the result (the garage lets go of the loader): a load in progress stops at
    // its next step, one not yet begun builds nothing, and the status then reads STATUS_ABANDONED.
    // Any thread.
    void abandon() { m_abandoned.store(true, std::memory_order_release); }

    int getCar() const { return m_car; }
    int getStatus() const { return m_status.load(std::memory_order_acquire); }
    // The models, each without a reference for the caller; null until the load is done.
    CarModel* getCarModel() const { return m_model; }
    CarModel* getReflectionCarModel() const { return m_reflectionModel; }
    const Settings& getSettings() const { return m_settings; }
    // After the load: whether it found the default ride height of an owned car without one.
    bool hasFoundDefaultHeight() const { return m_foundDefaultHeight; }
    int getFoundDefaultHeight() const { return m_foundHeight; }

    // A seam for tests: when set, the thread's body calls it first (on the loader's thread), so a
    // test can hold a background load at its start. Null in the game.
    using Gate = void (*)(ThreadedMenuCarLoad* loader);
    static void setGate(Gate gate);

private:
    // Builds both models; flag marks a background load in the models' state.
    void loadCar(bool flag);
    // Whether the load was abandoned; stores STATUS_ABANDONED when it was.
    bool stopsHere();

    int m_car;
    CarModel* m_model = nullptr;            // one reference
    CarModel* m_reflectionModel = nullptr;  // one reference
    m3g::Image2D* m_envMap = nullptr;       // one reference
    std::atomic<int> m_status{STATUS_NOT_STARTED};
    std::atomic<bool> m_abandoned{false};
    Settings m_settings;
    bool m_foundDefaultHeight = false;
    int m_foundHeight = 0;
    std::shared_ptr<MediaClock> m_clock;  // shared; set when started on the clock
};
