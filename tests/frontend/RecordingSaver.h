#pragma once

// A front-end saver whose writes are recorded instead of done; while the gate is shut a write
// waits in the middle, as a slow store would. The test holds one reference (end drops it).

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "frontend/SceneMenuThread.h"

class RecordingSaver : public SceneMenuThread {
public:
    using Writes = std::vector<std::string>;
    static constexpr long kBoundMs = 5000;

    RecordingSaver() : SceneMenuThread(nullptr, nullptr) { _incRef(); }

    void shutGate() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_gateOpen = false;
    }
    void openGate() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_gateOpen = true;
        m_changed.notify_all();
    }
    // Waits until n writes have begun.
    void awaitStarted(size_t n) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_started >= n; });
    }
    // Waits until a write is held in the middle by the shut gate.
    void awaitHeldWrite() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_started > m_written.size(); });
    }
    // The number of writes begun.
    size_t started() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_started;
    }
    // The writes that have ended, in order.
    Writes written() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_written;
    }
    void request(std::atomic<bool>& flag) {
        flag.store(true);
        wake();
    }
    // Ends the thread (bounded), drops the test's reference and hands back what was written;
    // ended tells whether the thread ended within the bound.
    static Writes end(RecordingSaver* saver, bool& ended) {
        ended = saver->finish(kBoundMs) && !saver->isAlive();
        Writes writes = saver->written();
        if (saver->_decRef()) delete saver;
        return writes;
    }

protected:
    bool writeSettings() override { return write("settings"); }
    bool writeGameData() override { return write("game"); }

private:
    bool write(const char* what) {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_started;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_gateOpen; });
        m_written.push_back(what);
        return true;
    }
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_gateOpen = true;
    size_t m_started = 0;
    Writes m_written;
};
