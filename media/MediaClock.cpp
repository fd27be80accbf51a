#include "media/MediaClock.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// The steady clock; sleeps wait on a condition variable so that wake() can cut them short.
class SystemMediaClock : public MediaClock {
public:
    long long nowMillis() override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }

    void sleepMillis(long ms, const std::atomic<bool>& stop) override {
        if (ms <= 0) return;
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        std::unique_lock<std::mutex> lock(m_mutex);
        m_woken.wait_until(lock, until, [&] { return stop.load(std::memory_order_acquire); });
    }

    void wake() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_woken.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_woken;
};

std::atomic<MediaClock*> s_installed{nullptr};

}  // namespace

MediaClock& MediaClock::current() {
    MediaClock* clock = s_installed.load(std::memory_order_acquire);
    if (clock) return *clock;
    static SystemMediaClock system;
    return system;
}

void MediaClock::install(MediaClock* clock) {
    s_installed.store(clock, std::memory_order_release);
}
