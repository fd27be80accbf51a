// Frame pacing over a monotonic clock.

#include "engine/FramePacing.h"

#include <chrono>
#include <cstdint>

#include "runtime/lang/Thread.h"

namespace framepacing {

// With mark 1000 and now 1010, d is 10: sleep 23, frame 33, next mark 1033. With now 1050 there is
// no sleep, a frame of 50 and a next mark of 1050.
Pace pace(long long mark, long long now) {
    int d = static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(mark));
    if (d <= 0) d = 1;
    // The mark advances from the old mark, not from now, so a sleep that runs long shortens the
    // next one.
    if (d <= FRAME_MS - 1) return Pace{FRAME_MS - d, FRAME_MS, mark + FRAME_MS};
    return Pace{0, d, now};
}

namespace {

class Monotonic : public Clock {
public:
    long long nowMs() override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void sleepMs(int ms) override { midp::Thread::sleep(ms); }
};

}  // namespace

Clock& monotonicClock() {
    static Monotonic clock;
    return clock;
}

Clock& fixedStepClock() {
    static FixedStepClock clock;
    return clock;
}

}  // namespace framepacing
