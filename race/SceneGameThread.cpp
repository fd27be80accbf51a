// The race's worker thread: accelerometer readings and record-store saves on request.
#include "race/SceneGameThread.h"

#include <chrono>
#include <cstdio>

#include "engine/AppEngine.h"
#include "race/SceneGame.h"
#include "runtime/device/AccelerometerIPhone.h"
#include "runtime/lang/String.h"

MIDP_DEFINE_CLASS_DESCRIPTOR(SceneGameThread, "game.SceneGameThread", nullptr)

SceneGameThread::SceneGameThread(SceneGame* scene, AppEngine* engine) : m_scene(scene), m_engine(engine) {}

midp::Class* SceneGameThread::getClass() {
    return new SceneGameThreadClass();
}

void SceneGameThread::run() {
    // The runtime's thread wrapper holds a reference to this object while run executes.
    for (;;) {
        if (m_readAccelerometer.load(std::memory_order_acquire)) {
            updateAccelerometer();
            m_readAccelerometer.store(false, std::memory_order_release);
        }
        if (m_saveGameData.load(std::memory_order_acquire)) {
            writeGameData();
            m_saveGameData.store(false, std::memory_order_release);
        }
        if (m_saveSettings.load(std::memory_order_acquire)) {
            writeSettings();
            m_saveSettings.store(false, std::memory_order_release);
        }
        m_passes.fetch_add(1, std::memory_order_acq_rel);
        if (m_quit.load(std::memory_order_acquire)) break;
        sleep(m_idle.load(std::memory_order_acquire) ? IDLE_POLL_MS : FAST_POLL_MS);
    }
    // A save asked for before the quit is not dropped.
    if (m_saveGameData.exchange(false, std::memory_order_acq_rel)) writeGameData();
    if (m_saveSettings.exchange(false, std::memory_order_acq_rel)) writeSettings();
}

void SceneGameThread::sleep(long ms) {
    std::unique_lock<std::mutex> lock(m_sleepMutex);
    m_woken.wait_for(lock, std::chrono::milliseconds(ms),
                     [&] { return m_wakeRequested || m_quit.load(std::memory_order_acquire); });
    m_wakeRequested = false;
}

void SceneGameThread::wake() {
    // Remembered under the lock: a wake before the sleep begins cuts that sleep short too.
    std::lock_guard<std::mutex> lock(m_sleepMutex);
    m_wakeRequested = true;
    m_woken.notify_all();
}

void SceneGameThread::requestQuit() {
    // Raised under the sleep's lock, so the thread cannot miss it between its test and its wait.
    std::lock_guard<std::mutex> lock(m_sleepMutex);
    m_quit.store(true, std::memory_order_release);
    m_woken.notify_all();
}

bool SceneGameThread::finish(long boundMs) {
    requestQuit();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    while (isAlive()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            std::printf("SceneGameThread: the worker did not end within %ld ms\n", boundMs);
            return false;
        }
        midp::Thread::yield();
    }
    return true;
}

float SceneGameThread::foldRoll(float roll, float filteredRoll) {
    // A tablet rolled past a quarter turn either way steers no further than a quarter turn.
    if (roll > 90.0f || roll < -180.0f) {
        roll = 90.0f;
    } else if (roll < -90.0f || roll > 180.0f) {
        roll = -90.0f;
    }
    // The reading is taken on the side of the seam the filtered roll is on.
    const float gap = filteredRoll - roll;
    if (gap < -180.0f) {
        roll -= 360.0f;
    } else if (gap > 180.0f) {
        roll += 360.0f;
    }
    return roll;
}

// The tilt reading: the device's latest sample, its roll folded against the scene's filtered
// roll, and the instant roll (0 when it cannot be had), handed to the scene.
void SceneGameThread::updateAccelerometer() {
    if (!m_scene) return;
    midp::AccelerometerIPhone* accelerometer = midp::AccelerometerIPhone::getStaticAccelerometer();
    accelerometer->updateAccelerometer();
    float roll = 0.0f;
    const bool valid = accelerometer->getRoll(&roll);
    roll = valid ? foldRoll(roll, m_scene->getFilteredRoll()) : 0.0f;
    float instantRoll = 0.0f;
    if (!accelerometer->getInstantRoll(&instantRoll)) instantRoll = 0.0f;
    m_scene->updateAccelerometerValues(valid, roll, instantRoll);
}

bool SceneGameThread::writeGameData() {
    return m_engine->saveRMSGameData();
}

bool SceneGameThread::writeSettings() {
    return m_engine->saveRMSAppSettings();
}
