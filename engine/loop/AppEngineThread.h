#pragma once

#include <atomic>

#include "runtime/lang/Thread.h"

class AppEngine;
namespace framepacing {
class Clock;
}

MIDP_DECLARE_CLASS_DESCRIPTOR(AppEngineThread);

// The game's one loop, run on the process's main thread through startMainThread. Each pass:
// pacing to the 33 ms slot, the screen's events (touches to the engine's pointer operations),
// the exit the screen layer was asked for (the window's close, the end of --frames, a signal), the
// input, navigator and audio-device PPS objects, one frame of logic and a paint. After the loop,
// unless quit asked for the end, the career and then the settings are saved.
class AppEngineThread : public midp::Thread {
public:
    // Holds a reference to the engine for the thread object's life; the clock is the engine's.
    AppEngineThread(AppEngine* engine, framepacing::Clock* clock);
    ~AppEngineThread() override;

    void run() override;
    midp::Class* getClass() override;

    void requestExit() { m_exit.store(true, std::memory_order_release); }
    void requestQuit() { m_quit.store(true, std::memory_order_release); }
    bool quitRequested() const { return m_quit.load(std::memory_order_acquire); }

private:
    // One pass of the loop.
    void pass(bool& minimised);
    void drainScreenEvents();

    framepacing::Clock* m_clock;
    long long m_frameMark;
    AppEngine* m_engine;
    std::atomic<bool> m_exit{false};
    std::atomic<bool> m_quit{false};
};
