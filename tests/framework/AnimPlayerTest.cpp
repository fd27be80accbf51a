/*
 * Checks how an animation cursor steps through its frames and how the manager hands out cursors
 * from its pool. The fixture writes a small animation file in memory and reads it into the
 * installed data, so its own cursor and the static manager calls work on the same tables. Tests
 * then feed milliseconds through updateAnim and read back the frame, the time spent in it and the
 * play state.
 */
#include <gtest/gtest.h>

#include "framework/AnimPlayer.h"
#include "framework/AnimationManager.h"
#include "tests/framework/AnimationData.h"

namespace {

using frameworktest::Bytes;
using frameworktest::InstalledAnimationData;
using frameworktest::RecordingGraphics;

// Animation 0: three frames of 100 ms; 1: one frame of 100 ms; 2: no frames; 3 to 26: one frame
// of 10 ms. Every frame fills a rectangle whose x is its frame number.
class Cursor : public ::testing::Test {
protected:
    Cursor() {
        Bytes b;
        b.u8(3);
        for (int f = 0; f < 3; ++f) b.s16(100).u8(1).u8(4).s16s({f, 0, 1, 1});
        b.u8(1).s16(100).u8(0);
        b.u8(0);
        for (int a = 3; a < AnimationManager::ANIM_COUNT; ++a) b.u8(1).s16(10).u8(0);
        // EXPECT rather than ASSERT: on failure ASSERT returns from the function, which a
        // constructor doesn't allow.
        EXPECT_TRUE(AnimationManager::readAnimations(d.data, b.data.data(), b.size(), "animdata.bin"));
    }
    std::vector<int> frames(AnimPlayer& p, int updates, int ms) {
        std::vector<int> seen;
        for (int i = 0; i < updates; ++i) {
            p.updateAnim(ms);
            seen.push_back(p.m_frame);
        }
        return seen;
    }
    InstalledAnimationData d;
    AnimPlayer p;
};

TEST_F(Cursor, IdleCursorDrawsNothing) {
    RecordingGraphics g;
    p.drawAnim(&g, 0, 0);
    EXPECT_TRUE(g.calls.empty());
    EXPECT_EQ(p.getNumAnimFrames(), 0);
    EXPECT_EQ(p.getAnimDuration(), 0);
    EXPECT_FALSE(AnimationManager::drawAnim(&g, p, 0, 0));
}

TEST_F(Cursor, FramesAdvanceOncePassedTheirDuration) {
    p.startAnim(0, true, false);
    // The sums are 33, 66, 99 and 132 ms. The last one passes 100, and the 32 ms left over carry
    // into frame 1. Exactly 100 ms, tried below, doesn't move on yet.
    EXPECT_EQ(frames(p, 4, 33), (std::vector<int>{0, 0, 0, 1}));
    EXPECT_EQ(p.m_frameTime, 32);
    AnimPlayer exact;
    exact.startAnim(0, true, false);
    exact.updateAnim(100);
    EXPECT_EQ(exact.m_frame, 0);
    EXPECT_EQ(p.getAnimDuration(), 300);
}

TEST_F(Cursor, EndRules) {
    struct Case {
        int anim;
        bool reverse, loop;
        std::vector<int> frames;
        bool playing;
    } cases[] = {
        {0, false, false, {1, 2, 2, 2}, false}, {0, false, true, {1, 2, 0, 1}, true},
        {0, true, true, {1, 0, 2, 1}, true},    {0, true, false, {1, 0, 0, 0}, false},
        {1, false, false, {0, 0, 0, 0}, false}, {1, false, true, {0, 0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        AnimPlayer q;
        // Has to be set before startAnim, whose restart picks the first frame by direction: a
        // reversed cursor begins at frame 2, so the first 101 ms update shows 1.
        q.m_reverse = c.reverse;
        q.startAnim(c.anim, true, c.loop);
        EXPECT_EQ(frames(q, 4, 101), c.frames) << c.anim << c.reverse << c.loop;
        EXPECT_EQ(q.m_playing, c.playing) << c.anim << c.reverse << c.loop;
    }
}

TEST_F(Cursor, ResumeAgainstRestart) {
    p.startAnim(0, true, false);
    // At 120 ms the cursor enters frame 1 with 20 ms, and two more updates bring that to exactly
    // 100, which is still not past the duration.
    frames(p, 5, 40);
    ASSERT_EQ(p.m_frame, 1);
    int time = p.m_frameTime;
    p.m_playing = false;
    p.startAnim(0, false, true);
    EXPECT_EQ(p.m_frame, 1);
    EXPECT_EQ(p.m_frameTime, time);
    EXPECT_TRUE(p.m_playing && p.m_loop);
    p.startAnim(0, true, false);
    EXPECT_EQ(p.m_frame, 0);
    EXPECT_EQ(p.m_frameTime, 0);
}

TEST_F(Cursor, StartsOfAnimationsThatCannotPlayAreIgnored) {
    // An animation without frames, the id after the last one (26), and a negative id.
    for (int anim : {2, 27, -1}) {
        p.startAnim(anim, true, true);
        EXPECT_EQ(p.m_animId, -1);
        EXPECT_FALSE(p.m_playing);
        EXPECT_FALSE(AnimationManager::startAnim(anim, true, true));
    }
}

TEST_F(Cursor, Pool) {
    ASSERT_TRUE(AnimationManager::startAnim(0, false, true));
    AnimationManager::updateAnims(101);
    AnimPlayer* first = d.data.m_players[0];
    ASSERT_EQ(first->m_frame, 1);
    // Already playing: nothing changes, even with restart.
    EXPECT_TRUE(AnimationManager::startAnim(0, true, true));
    EXPECT_EQ(first->m_frame, 1);
    // The second cursor is still idle, so the repeated start didn't take another one from the
    // pool.
    EXPECT_EQ(d.data.m_players[1]->m_animId, -1);
    // Stopped cursors keep their frame and still draw by id.
    AnimationManager::stopAnim(0);
    EXPECT_FALSE(first->m_playing);
    RecordingGraphics g;
    EXPECT_TRUE(AnimationManager::drawAnim(&g, 0, 0, 0));
    EXPECT_EQ(g.calls[0], "fillRect 1 0 1 1");
    EXPECT_FALSE(AnimationManager::drawAnim(&g, 1, 0, 0));
}

TEST_F(Cursor, FullPoolRefusesAStart) {
    for (int i = 0; i < AnimationManager::PLAYER_POOL_SIZE; ++i) {
        AnimPlayer* q = d.data.m_players[i];
        // Starts the cursors directly, because the manager would answer a second start of
        // animation 3 with the cursor already playing it.
        q->startAnim(3, true, true);
    }
    EXPECT_FALSE(AnimationManager::startAnim(0, false, false));
    AnimationManager::stopAllAnims();
    // Stopped cursors can be taken again, and a reversed start begins at the last of frames 0 to
    // 2.
    EXPECT_TRUE(AnimationManager::startAnimReverse(0, false, false));
    EXPECT_EQ(d.data.m_players[0]->m_animId, 0);
    EXPECT_EQ(d.data.m_players[0]->m_frame, 2);
}

}  // namespace
