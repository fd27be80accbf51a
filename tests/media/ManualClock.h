#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>

#include "media/MediaClock.h"

namespace mediatest {

// The media clock of the tests: time moves only with advance(). A sleeper waits until the clock
// has reached its wake time (or its stop flag is set and the clock woken), so the fade threads
// step exactly when the test moves the time.
class ManualClock : public MediaClock {
public:
    long long nowMillis() override;
    void sleepMillis(long ms, const std::atomic<bool>& stop) override;
    void wake() override;

    void advance(long long ms);
    // Waits (for at most a few seconds of real time) until no sleeper is due or stopped, exactly `busy()`
    // threads sleep and `idle()` holds: then every thread the test started has done what the
    // current time allows. False on the bound.
    bool settle(const std::function<int()>& busy, const std::function<bool()>& idle = {});
    int sleepers();

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    long long m_now = 0;
    // Each sleeper's wake time and stop flag.
    std::multimap<long long, const std::atomic<bool>*> m_sleepers;
    bool anyDueLocked() const;
};

// Installs a ManualClock for the life of the object.
class InstalledClock {
public:
    InstalledClock() { MediaClock::install(&clock); }
    ~InstalledClock() { MediaClock::install(nullptr); }
    InstalledClock(const InstalledClock&) = delete;
    InstalledClock& operator=(const InstalledClock&) = delete;
    ManualClock clock;
};

}  // namespace mediatest
