// A scene's worker thread: request passes on the media clock, and its bounded end.
#include "framework/SceneWorker.h"

#include <chrono>
#include <cstdio>

#include "media/MediaClock.h"

SceneWorker::SceneWorker(const char* name) : m_name(name), m_clock(MediaClock::current()) {}

void SceneWorker::startOnClock() {
    m_clock->workStarted();
    m_counted = true;
    start();
}

void SceneWorker::run() {
    // The runtime's thread wrapper holds a reference to this object while run executes.
    for (;;) {
        serve(false);
        m_passes.fetch_add(1, std::memory_order_acq_rel);
        if (m_quit.load(std::memory_order_acquire)) break;
        sleep(pollMs());
    }
    serve(true);
    if (m_counted) m_clock->workEnded();
}

void SceneWorker::sleep(long ms) {
    // A request raised after this pass looked at the flags keeps the wake flag up, so the sleep
    // returns at once; the clock checks the flag under its own lock, so a wake is never missed.
    m_clock->sleepMillis(ms, m_wakeRequested);
    if (!m_quit.load(std::memory_order_acquire)) m_wakeRequested.store(false, std::memory_order_release);
}

void SceneWorker::wake() {
    m_wakeRequested.store(true, std::memory_order_release);
    m_clock->wake();
}

void SceneWorker::requestQuit() {
    m_quit.store(true, std::memory_order_release);
    wake();
}

bool SceneWorker::finish(long boundMs) {
    requestQuit();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    while (isAlive()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            std::printf("%s: the worker did not end within %ld ms\n", m_name, boundMs);
            return false;
        }
        midp::Thread::yield();
    }
    return true;
}
