#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

#include "media/MediaClock.h"

// The frame loop's pacing: one frame per 33 ms slot, on a monotonic millisecond clock.
namespace framepacing {

constexpr int FRAME_MS = 33;

struct Pace {
    int sleepMs;         // how long the pass sleeps before its frame
    int frameMs;         // the frame time the update gets
    long long nextMark;  // the start of the next slot
};

// d = now - mark over the low 32 bits as a signed value; 0 or less counts as 1. Up to 32 ms: sleep
// the rest of the slot, advance the mark by one slot, a 33 ms frame. Above: no sleep, the mark
// moves to now, the frame is d long (the update clamps it).
Pace pace(long long mark, long long now);

// The loop's clock: real (monotonic time, real sleeps) or fixed-step (every pass counts one slot
// and nothing sleeps, so a run's outcome does not depend on the machine's speed).
class Clock {
public:
    virtual ~Clock() = default;
    // Called at the start of every pass, before nowMs.
    virtual void startPass() {}
    virtual long long nowMs() = 0;
    virtual void sleepMs(int ms) = 0;
};

// The system's steady clock and real sleeps.
class MonotonicClock : public Clock {
public:
    long long nowMs() override;
    void sleepMs(int ms) override;
};

// Fixed-step: time moves by one slot at the start of every pass and sleeps take no time. While it
// exists (or, made by makeClock, until the engine uninstalls it) it is also the media clock, so the sound
// manager's volume fades and the jukebox's track changes follow the frames. A pass waits until every fade has
// done what the time allows, before and after moving it (each fade counts as working from its start to its
// end, except while it sleeps on the clock), within a bound of real time, so the volumes a frame sees do not
// depend on the machine's speed.
class FixedStepClock : public Clock, public MediaClock {
public:
    // How long a pass waits, in real milliseconds, for the fades to catch up.
    static constexpr int SETTLE_BOUND_MS = 2000;

    FixedStepClock();
    ~FixedStepClock() override;

    void startPass() override;
    long long nowMs() override;
    void sleepMs(int) override {}

    long long nowMillis() override { return nowMs(); }
    void sleepMillis(long ms, const std::atomic<bool>& stop) override;
    void wake() override;
    void workStarted() override;
    void workEnded() override;

private:
    bool settledLocked() const;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    long long m_now = 0;
    int m_working = 0;
    // Each sleeper's wake time and stop flag.
    std::multimap<long long, const std::atomic<bool>*> m_sleepers;
};

// The program's clock: fixed-step with --fixed-step, else the monotonic one. The fixed-step clock
// is installed as the media clock, shared: the threads that took it (loaders, workers, fades)
// keep it for as long as they run, even past their owners' bounded waits; its owner ends it with
// endClock.
std::shared_ptr<Clock> makeClock(bool fixedStep);
// Uninstalls the clock as the media clock when it is that, and lets go of the owner's share.
void endClock(std::shared_ptr<Clock>& clock);

}  // namespace framepacing
