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

struct Installed {
    std::mutex mutex;
    std::shared_ptr<MediaClock> clock;  // null: the system's
};

// Never destroyed: a thread past its owner's bound may still sleep on the system's clock while
// the process exits.
Installed& installed() {
    static Installed& instance = *new Installed;
    return instance;
}

const std::shared_ptr<MediaClock>& systemClock() {
    static const std::shared_ptr<MediaClock>& system = *new std::shared_ptr<MediaClock>(new SystemMediaClock);
    return system;
}

}  // namespace

std::shared_ptr<MediaClock> MediaClock::current() {
    Installed& i = installed();
    {
        std::lock_guard<std::mutex> lock(i.mutex);
        if (i.clock) return i.clock;
    }
    return systemClock();
}

void MediaClock::installShared(std::shared_ptr<MediaClock> clock) {
    Installed& i = installed();
    std::lock_guard<std::mutex> lock(i.mutex);
    i.clock = std::move(clock);
}

void MediaClock::install(MediaClock* clock) {
    // A share that owns nothing: the caller keeps the clock.
    installShared(std::shared_ptr<MediaClock>(std::shared_ptr<MediaClock>(), clock));
}

void MediaClock::uninstall(const MediaClock* clock) {
    std::shared_ptr<MediaClock> gone;  // released after the lock
    Installed& i = installed();
    std::lock_guard<std::mutex> lock(i.mutex);
    if (i.clock.get() == clock) gone = std::move(i.clock);
}
