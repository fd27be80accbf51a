/*
 * Implements a media clock that stands still until a test moves it. Sleeping threads enter their
 * wake time and stop flag in a map, guarded with the time by one mutex and signalled through one
 * condition variable. A test advances the time and then settles, which polls until the woken
 * threads have left the map or sleep again.
 */
#include "ManualClock.h"

#include <chrono>
#include <thread>

namespace mediatest {

long long ManualClock::nowMillis() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_now;
}

void ManualClock::sleepMillis(long ms, const std::atomic<bool>& stop) {
    std::unique_lock<std::mutex> lock(m_mutex);
    long long wakeTime = m_now + (ms > 0 ? ms : 0);
    auto entry = m_sleepers.emplace(wakeTime, &stop);
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return m_now >= wakeTime || stop.load(std::memory_order_acquire); });
    m_sleepers.erase(entry);
    m_changed.notify_all();
}

void ManualClock::wake() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Taking the lock keeps this signal from falling between a sleeper's check of its stop flag
    // and its wait, where it would be lost.
    m_changed.notify_all();
}

void ManualClock::advance(long long ms) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_now += ms;
    m_changed.notify_all();
}

bool ManualClock::anyDueLocked() const {
    for (const auto& [wakeTime, stop] : m_sleepers) {
        if (wakeTime <= m_now || stop->load(std::memory_order_acquire)) return true;
    }
    return false;
}

int ManualClock::sleepers() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_sleepers.size());
}

bool ManualClock::settle(const std::function<int()>& busy, const std::function<bool()>& idle) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        // busy() may take locks of the threads that wake this clock: asked outside its lock.
        int threads = busy();
        bool quiet;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Fewer sleepers than busy threads means that one is still working or has not reached
            // its sleep yet.
            quiet = !anyDueLocked() && static_cast<int>(m_sleepers.size()) == threads;
        }
        if (quiet && (!idle || idle())) return true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

}  // namespace mediatest
