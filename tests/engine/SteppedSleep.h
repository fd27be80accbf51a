#pragma once

// A sleep for the saver thread that lasts until the test lets it go: the test steps the saver's
// passes one at a time, and sees how long each pause would have been.

#include <condition_variable>
#include <mutex>
#include <vector>

#include "engine/career/EngineThread.h"

class SteppedSleep : public EngineThread::Sleep {
public:
    SteppedSleep() { EngineThread::installSleep(this); }
    ~SteppedSleep() override { EngineThread::installSleep(nullptr); }
    SteppedSleep(const SteppedSleep&) = delete;
    SteppedSleep& operator=(const SteppedSleep&) = delete;

    void sleep(EngineThread& saver, long ms) override {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_pauses.push_back(ms);
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_permits > 0 || saver.m_exit.load(); });
        if (m_permits > 0) --m_permits;
    }
    void wake() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_changed.notify_all();
    }

    // Waits until the saver has begun its n-th pause.
    void awaitPauses(size_t n) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_pauses.size() >= n; });
    }
    // Ends the current pause and waits until the saver has made one pass and paused again.
    void step() {
        std::unique_lock<std::mutex> lock(m_mutex);
        const size_t before = m_pauses.size();
        ++m_permits;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_pauses.size() > before; });
    }
    // The length of every pause begun so far, in milliseconds.
    std::vector<long> pauses() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pauses;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<long> m_pauses;
    int m_permits = 0;
};
