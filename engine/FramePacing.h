#pragma once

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
    virtual long long nowMs() = 0;
    virtual void sleepMs(int ms) = 0;
};

Clock& monotonicClock();

// Fixed-step: now advances by one slot at every sleep-free pass.
class FixedStepClock : public Clock {
public:
    long long nowMs() override { return m_now += FRAME_MS; }
    void sleepMs(int) override {}

private:
    long long m_now = 0;
};

// The process's fixed-step clock.
Clock& fixedStepClock();

}  // namespace framepacing
