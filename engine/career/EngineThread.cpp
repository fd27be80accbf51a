// The background saver and the engine's start and stop of it.

#include "engine/career/EngineThread.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "engine/career/StoreSaves.h"
#include "engine/loop/AppEngine.h"
#include "runtime/lang/String.h"

MIDP_DEFINE_CLASS_DESCRIPTOR(EngineThread, "game.EngineThread", nullptr)

namespace {

// How long the engine's destructor waits for the saver's last writes.
constexpr long SAVER_END_WAIT_MS = 5000;

// The system clock's sleep; waits on a condition variable so that wake() cuts it short for a
// saver that is asked to end.
class SystemSleep : public EngineThread::Sleep {
public:
    void sleep(EngineThread& saver, long ms) override {
        if (ms <= 0) return;
        std::unique_lock<std::mutex> lock(m_mutex);
        m_woken.wait_for(lock, std::chrono::milliseconds(ms),
                         [&] { return saver.m_exit.load(std::memory_order_acquire); });
    }
    void wake() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_woken.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_woken;
};

std::atomic<EngineThread::Sleep*> s_installedSleep{nullptr};

EngineThread::Sleep& currentSleep() {
    if (EngineThread::Sleep* installed = s_installedSleep.load(std::memory_order_acquire)) return *installed;
    // Never destroyed: a saver past its bound may still sleep on it while the process exits.
    static SystemSleep& system = *new SystemSleep;
    return system;
}

}  // namespace

void EngineThread::installSleep(Sleep* sleep) {
    s_installedSleep.store(sleep, std::memory_order_release);
}

EngineThread::EngineThread(AppEngine* engine) {
    if (engine) m_stores = engine->getStoreSaves();
}

midp::Class* EngineThread::getClass() {
    return new EngineThreadClass();
}

bool EngineThread::serveRequests(bool all) {
    if (m_held.load(std::memory_order_acquire)) return false;
    // A request is taken before its write, so one raised during the write stays for the next.
    bool served = false;
    if (m_saveSettings.exchange(false, std::memory_order_acq_rel)) {
        writeSettings();
        served = true;
        if (!all) return true;
    }
    if (m_saveGameData.exchange(false, std::memory_order_acq_rel)) {
        writeGameData();
        served = true;
    }
    return served;
}

void EngineThread::run() {
    // The runtime's thread wrapper holds a reference to this object while run executes.
    for (;;) {
        serveRequests(false);
        if (m_exit.load(std::memory_order_acquire)) break;
        currentSleep().sleep(*this, m_idle.load(std::memory_order_acquire) ? IDLE_POLL_MS : FAST_POLL_MS);
    }
    // Nothing requested before the end is dropped.
    while (serveRequests(true)) {
    }
}

bool EngineThread::finish(long boundMs) {
    m_exit.store(true, std::memory_order_release);
    currentSleep().wake();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    while (isAlive()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            std::printf("EngineThread: the saver did not end within %ld ms\n", boundMs);
            return false;
        }
        midp::Thread::yield();
    }
    return true;
}

bool EngineThread::writeSettings() {
    return m_stores && m_stores->save(StoreSaves::SETTINGS);
}

bool EngineThread::writeGameData() {
    return m_stores && m_stores->save(StoreSaves::GAME_DATA);
}

// ---- The engine's saver ----

void AppEngine::startSaver() {
    midp::assignRef(m_saver, new EngineThread(this));
    m_saver->start();
}

void AppEngine::stopSaver() {
    if (!m_saver) return;
    m_saver->finish(SAVER_END_WAIT_MS);
    midp::releaseRef(m_saver);
    // A save still writing past the bound has its bytes; none touches the engine from here on.
    m_stores->detach();
}
