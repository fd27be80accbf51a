/*
 * Checks how a frame's elapsed time becomes a sleep, a frame time and the mark for the next frame,
 * then puts a fixed-step clock in place of real time. Each pass starts the clock's pass, reads its
 * time, and hands the returned mark to the next pass. The last test lets the sound manager's fade
 * run on that same clock, so its volumes can be predicted pass by pass.
 */
#include "engine/loop/FramePacing.h"

#include <gtest/gtest.h>

#include "media/MediaManager.h"
#include "media/MediaManagerFadeListener.h"

namespace {

// In each case nextMark is mark plus frameMs, not now plus the sleep. A clock that stepped back
// from 1000 to 900 therefore still gives 1033.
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
    // Read before the first startPass, so the first pass already measures a whole slot.
    long long mark = clock.nowMs();
    for (int pass = 0; pass < 5; ++pass) {
        clock.startPass();
        const framepacing::Pace pace = framepacing::pace(mark, clock.nowMs());
        EXPECT_EQ(pace.sleepMs, 0);
        EXPECT_EQ(pace.frameMs, framepacing::FRAME_MS);
        mark = pace.nextMark;
    }
}

struct FadeEnds : MediaManagerFadeListener {
    // Atomic because the callback may come from the fade's thread while the test reads the count.
    std::atomic<int> count{0};
    void soundFadedTo(MediaManager*, int, int, int) override { ++count; }
};

// The fixed-step clock is the media clock: a fade of 330 ms steps every 50 ms of pass time, and each
// pass sees exactly what its time allows, however the fade's thread is scheduled.
TEST(FramePacing, FixedStepCarriesTheSoundManagersFadesAlong) {
    framepacing::FixedStepClock clock;
    FadeEnds ends;
    {
        MediaManager media(2);
        media.setGroupVolume(1, 1.0f);
        media.fadeGroupVolumeTo(1, 0.0f, 330, &ends);
        // Pass times 33, 66, ... 363; the fade's steps at 0, 66, 132, 198, 264 and 330.
        const float expected[] = {1.0f, 0.8f, 0.8f, 0.6f, 0.6f, 0.4f, 0.4f, 0.2f, 0.2f, 0.0f, 0.0f};
        // Pass 0 is at 33 ms, so pass 9 is at 330 ms, where the fade ends and its listener is told
        // once. The volume follows the time of the last step: at 132 ms it is 1 - 132 / 330 = 0.6,
        // and it holds through 165 ms.
        for (int pass = 0; pass < 11; ++pass) {
            clock.startPass();
            EXPECT_NEAR(media.getGroupVolume(1), expected[pass], 1e-5) << "pass " << pass;
            EXPECT_EQ(ends.count.load(), pass >= 9 ? 1 : 0) << "pass " << pass;
        }
        EXPECT_EQ(media.getRunningFadeCount(), 0);
    }
}

}  // namespace
