#pragma once

// A media clock for the thread tests whose time never moves on its own: a sleep lasts until its
// sleeper is woken (its stop flag set and the clock woken) or the test lets one sleep end
// (release). Records the length of every sleep begun. Installed for its life; the threads that
// sleep on it end before it goes.

#include <condition_variable>
#include <mutex>
#include <vector>

#include "media/MediaClock.h"

class HeldClock : public MediaClock {
public:
    HeldClock() { MediaClock::install(this); }
    ~HeldClock() override { MediaClock::install(nullptr); }
    HeldClock(const HeldClock&) = delete;
    HeldClock& operator=(const HeldClock&) = delete;

    long long nowMillis() override { return 0; }
    void sleepMillis(long ms, const std::atomic<bool>& stop) override {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_sleeps.push_back(ms);
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return stop.load() || m_permits > 0; });
        if (!stop.load() && m_permits > 0) --m_permits;
    }
    void wake() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_changed.notify_all();
    }

    // Waits until n sleeps have begun; the length of each begun so far.
    std::vector<long> awaitSleeps(size_t n) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_sleeps.size() >= n; });
        return m_sleeps;
    }
    // Ends the current sleep and waits until the sleeper has begun its next one; that one's length.
    long step() {
        std::unique_lock<std::mutex> lock(m_mutex);
        const size_t before = m_sleeps.size();
        ++m_permits;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_sleeps.size() > before; });
        return m_sleeps.back();
    }
    // Lets every sleep end from now on (the threads run freely).
    void releaseAll() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_permits = 1 << 30;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<long> m_sleeps;
    int m_permits = 0;
};
