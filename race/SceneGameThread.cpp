// The race's worker thread: accelerometer readings and record-store saves on request.
#include "race/SceneGameThread.h"

#include "engine/career/StoreSaves.h"
#include "engine/loop/AppEngine.h"
#include "race/SceneGame.h"
#include "runtime/device/AccelerometerIPhone.h"
#include "runtime/lang/String.h"

MIDP_DEFINE_CLASS_DESCRIPTOR(SceneGameThread, "game.SceneGameThread", nullptr)

SceneGameThread::SceneGameThread(SceneGame* scene, AppEngine* engine)
    : SceneWorker("SceneGameThread"), m_scene(scene) {
    if (engine) m_stores = engine->getStoreSaves();
}

midp::Class* SceneGameThread::getClass() {
    return new SceneGameThreadClass();
}

void SceneGameThread::serve(bool last) {
    // Once quit is raised the scene is going: the reading, which goes into it, is left alone.
    if (!last && !m_quit.load(std::memory_order_acquire) &&
        m_readAccelerometer.load(std::memory_order_acquire)) {
        updateAccelerometer();
        m_readAccelerometer.store(false, std::memory_order_release);
    }
    // A save request is taken before the write: one raised while a write runs (the race's end
    // asks again once it has updated the career) is served by the next pass.
    if (m_saveGameData.exchange(false, std::memory_order_acq_rel)) writeGameData();
    if (m_saveSettings.exchange(false, std::memory_order_acq_rel)) writeSettings();
}

long SceneGameThread::pollMs() const {
    return m_idle.load(std::memory_order_acquire) ? IDLE_POLL_MS : FAST_POLL_MS;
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
    if (!getScene()) return;
    midp::AccelerometerIPhone* accelerometer = midp::AccelerometerIPhone::getStaticAccelerometer();
    accelerometer->updateAccelerometer();
    float roll = 0.0f;
    const bool valid = accelerometer->getRoll(&roll);
    float instantRoll = 0.0f;
    if (!accelerometer->getInstantRoll(&instantRoll)) instantRoll = 0.0f;
    std::lock_guard<std::mutex> lock(m_sceneLink);
    if (!m_scene) return;
    roll = valid ? foldRoll(roll, m_scene->getFilteredRoll()) : 0.0f;
    m_scene->updateAccelerometerValues(valid, roll, instantRoll);
}

SceneGame* SceneGameThread::getScene() const {
    std::lock_guard<std::mutex> lock(m_sceneLink);
    return m_scene;
}

void SceneGameThread::detachScene() {
    std::lock_guard<std::mutex> lock(m_sceneLink);
    m_scene = nullptr;
}

bool SceneGameThread::writeGameData() {
    return m_stores && m_stores->save(StoreSaves::GAME_DATA);
}

bool SceneGameThread::writeSettings() {
    return m_stores && m_stores->save(StoreSaves::SETTINGS);
}
