#pragma once

#include <atomic>

// The one monotonic millisecond clock of the sound manager's fades and the jukebox's change times,
// and the sleeps of the fade threads. The program runs on the system's steady clock; tests
// install a clock of their own, so fades and track changes follow the time they set.
class MediaClock {
public:
    virtual ~MediaClock() = default;

    // Milliseconds since an arbitrary start, never going back.
    virtual long long nowMillis() = 0;
    // Sleeps `ms` milliseconds of this clock, or returns early once `stop` is true and wake() has
    // been called.
    virtual void sleepMillis(long ms, const std::atomic<bool>& stop) = 0;
    // Wakes every sleeper, so one whose stop flag was just set returns.
    virtual void wake() = 0;
    // A thread that sleeps on the clock is counted as working from just before it starts to its
    // end (the sound manager counts its fades), so a clock that steps time can wait for it to
    // catch up. The system's clock ignores the count.
    virtual void workStarted() {}
    virtual void workEnded() {}

    // The clock in use: the installed one, else the system's.
    static MediaClock& current();
    // Installs a clock (not owned; null: the system's again). Tests install theirs before they
    // create the sound manager and remove it after every fade and track start has ended.
    static void install(MediaClock* clock);
};
