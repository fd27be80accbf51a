#pragma once

#include <atomic>

#include "runtime/lang/Thread.h"

class AppEngine;
class MediaClock;
class SceneGame;

MIDP_DECLARE_CLASS_DESCRIPTOR(SceneGameThread);

// The race's worker: reads the accelerometer and writes record stores on request, so that neither
// blocks the frame loop. Other threads raise the request flags; each pass serves the raised ones
// in order (accelerometer, game data, settings), clearing a flag only after its work, so a request
// raised during the work is absorbed by it. Between passes it sleeps FAST_POLL_MS, or IDLE_POLL_MS
// while idle (paused, or while loading), on the media clock; a wake or quit request cuts the sleep
// short. Started with startOnClock, it counts as work on that clock, so a clock that steps with
// the frames (--fixed-step) lets a frame begin only once the passes due by its time are done: the
// tilt readings a frame sees then follow the frames, not the machine's speed.
//
// Once quit is seen the loop serves the saves still pending and ends; the scene waits for that
// (finish) before it goes, so the worker never outlives the scene it reads.
class SceneGameThread : public midp::Thread {
public:
    static constexpr long FAST_POLL_MS = 22;
    static constexpr long IDLE_POLL_MS = 1000;

    // All requests clear, idle.
    SceneGameThread(SceneGame* scene, AppEngine* engine);

    midp::Class* getClass() override;
    void run() override;
    // Starts the thread, counted as working on the media clock until its loop ends.
    void startOnClock();

    // Raises quit and wakes the thread: it serves the saves still pending and ends.
    void requestQuit();
    // requestQuit, then waits until its loop has ended, at most boundMs
    // milliseconds (polling every 1 ms). True when it ended (or never started); otherwise prints
    // one line and returns false.
    bool finish(long boundMs);
    // Cuts the current sleep short, or the next one when the thread is not asleep (a new request
    // need not wait for the next pass).
    void wake();

    std::atomic<bool> m_saveGameData{false};
    std::atomic<bool> m_readAccelerometer{false};
    std::atomic<bool> m_saveSettings{false};
    std::atomic<bool> m_idle{true};
    std::atomic<bool> m_quit{false};

    SceneGame* getScene() const { return m_scene; }
    // A roll reading (degrees) as the scene filters it: beyond a quarter turn either way it is held
    // at +-90 (90 above 90 or below -180, else -90 below -90), then moved by a full turn when it
    // lies more than half a turn from the filtered roll.
    static float foldRoll(float roll, float filteredRoll);
    // Passes made so far (tests wait on it).
    int passes() const { return m_passes.load(std::memory_order_acquire); }

protected:
    // The tilt reading: the accelerometer's roll, folded, handed to the scene.
    virtual void updateAccelerometer();
    // The engine's saves; tests override them to watch the passes.
    virtual bool writeGameData();
    virtual bool writeSettings();

private:
    void sleep(long ms);

    SceneGame* m_scene;      // plain back link
    AppEngine* m_engine;     // the engine whose saves it performs
    MediaClock& m_clock;     // the clock installed when it was made
    bool m_counted = false;  // set before the thread starts
    std::atomic<int> m_passes{0};
    // Raised by wake and requestQuit; the sleep returns once it is up, and the pass clears it.
    std::atomic<bool> m_wakeRequested{false};
};
