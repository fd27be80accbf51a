// A scene's loading thread on the media clock.
#include "framework/SceneLoader.h"

#include "framework/Scene.h"
#include "media/MediaClock.h"

// Runs a scene's loading body on its own thread, paced by the media clock; wake raises m_woken,
// which ends either wait, and each wait lowers it on return.
SceneLoader::SceneLoader(Scene* scene, const std::atomic<int>& control)
    : m_scene(scene), m_control(control), m_clock(MediaClock::current()) {}

void SceneLoader::run() {
    m_scene->run();
    if (m_counted) m_clock->workEnded();
}

void SceneLoader::startOnClock() {
    m_clock->workStarted();
    m_counted = true;
    start();
}

void SceneLoader::waitWhile(long ms, int control) {
    if (m_control.load(std::memory_order_acquire) == control) m_clock->sleepMillis(ms, m_woken);
    // Lowered even when the control had already changed and no sleep took place, so a wake already
    // raised does not cut the next wait short.
    m_woken.store(false, std::memory_order_release);
}

void SceneLoader::yieldToFrame() {
    m_clock->sleepMillis(1, m_woken);
    m_woken.store(false, std::memory_order_release);
}

void SceneLoader::wake() {
    m_woken.store(true, std::memory_order_release);
    m_clock->wake();
}
