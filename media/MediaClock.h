#pragma once

#include <atomic>
#include <memory>

// The one monotonic millisecond clock of the sound manager's fades and the jukebox's change times,
// and the sleeps of the fade threads. The program runs on the system's steady clock; tests
// install a clock of their own, so fades and track changes follow the time they set.
//
// A thread that uses the clock holds a share of it for as long as it may use it (current() hands
// one out): a thread still running when its owner's bounded wait gave up keeps an owned clock
// alive, whatever its installer does meanwhile.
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

    // The clock in use, shared with the caller: the installed one, else the system's (which is
    // never destroyed).
    static std::shared_ptr<MediaClock> current();
    // Installs a clock shared with every thread that takes it (null: the system's again). The
    // clock goes once it is uninstalled and the last of them has let go.
    static void installShared(std::shared_ptr<MediaClock> clock);
    // Installs a clock the caller keeps (null: the system's again). Tests install theirs before
    // they create the sound manager and remove it after every thread that took it has ended.
    static void install(MediaClock* clock);
    // Uninstalls `clock` when it is the one installed.
    static void uninstall(const MediaClock* clock);
};
