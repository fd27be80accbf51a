// The front end's saver thread: record-store saves on request.
#include "frontend/SceneMenuThread.h"

#include "engine/career/StoreSaves.h"
#include "engine/loop/AppEngine.h"
#include "runtime/lang/String.h"

MIDP_DEFINE_CLASS_DESCRIPTOR(SceneMenuThread, "game.SceneMenuThread", nullptr)

SceneMenuThread::SceneMenuThread(SceneMenu* menu, AppEngine* engine)
    : SceneWorker("SceneMenuThread"), m_menu(menu) {
    if (engine) m_stores = engine->getStoreSaves();
}

midp::Class* SceneMenuThread::getClass() {
    return new SceneMenuThreadClass();
}

void SceneMenuThread::serve(bool) {
    // Settings first; each request is taken before its write, so a request made while the write
    // runs is not cleared by it.
    if (m_saveSettings.exchange(false, std::memory_order_acq_rel)) writeSettings();
    if (m_saveGameData.exchange(false, std::memory_order_acq_rel)) writeGameData();
}

long SceneMenuThread::pollMs() const {
    return m_slow.load(std::memory_order_acquire) ? SLOW_POLL_MS : FAST_POLL_MS;
}

bool SceneMenuThread::writeSettings() {
    return m_stores && m_stores->save(StoreSaves::SETTINGS);
}

bool SceneMenuThread::writeGameData() {
    return m_stores && m_stores->save(StoreSaves::GAME_DATA);
}
