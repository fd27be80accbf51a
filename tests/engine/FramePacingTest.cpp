#include "engine/FramePacing.h"

#include <gtest/gtest.h>

namespace {

struct PaceCase {
    const char* what;
    long long mark;
    long long now;
    int sleepMs;
    int frameMs;
    long long nextMark;
};

TEST(FramePacing, TableOfElapsedTimes) {
    const long long wrap = 0x100000000LL;
    const PaceCase cases[] = {
        {"10 ms: sleeps out the slot", 1000, 1010, 23, 33, 1033},
        {"32 ms: sleeps 1", 1000, 1032, 1, 33, 1033},
        {"33 ms: late by a hair, no sleep", 1000, 1033, 0, 33, 1033},
        {"50 ms: passes the real time on", 1000, 1050, 0, 50, 1050},
        {"0 ms counts as 1", 1000, 1000, 32, 33, 1033},
        {"behind the mark (clock stepped back)", 1000, 900, 32, 33, 1033},
        {"across the 32-bit wrap, 10 ms", wrap - 5, wrap + 5, 23, 33, wrap + 28},
        {"across the 32-bit wrap, 40 ms", wrap - 20, wrap + 20, 0, 40, wrap + 20},
    };
    for (const PaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        const framepacing::Pace pace = framepacing::pace(c.mark, c.now);
        EXPECT_EQ(pace.sleepMs, c.sleepMs);
        EXPECT_EQ(pace.frameMs, c.frameMs);
        EXPECT_EQ(pace.nextMark, c.nextMark);
    }
}

TEST(FramePacing, FixedStepCountsOneSlotPerPassWithoutSleeping) {
    framepacing::FixedStepClock clock;
    long long mark = clock.nowMs();
    for (int pass = 0; pass < 5; ++pass) {
        const framepacing::Pace pace = framepacing::pace(mark, clock.nowMs());
        EXPECT_EQ(pace.sleepMs, 0);
        EXPECT_EQ(pace.frameMs, framepacing::FRAME_MS);
        mark = pace.nextMark;
    }
}

}  // namespace
