/*
 * Checks how the 3D animation player moves its time through a range of frames and which windows of
 * that range it reports. An animation file built in memory is read by the manager, and the player
 * looks up its ranges and windows there. File positions are frames and player times are
 * milliseconds at 40 ms a frame, so frames 10-50 become 400-2000. The tests start a range, often
 * place the time by hand, step it with updateAnim and read the player's fields directly. The last
 * test feeds the manager cut-off and odd files.
 */
#include <gtest/gtest.h>

#include "framework/AnimPlayer3D.h"
#include "framework/AnimationManager3D.h"
#include "m3g/Group.h"
#include "runtime/lang/String.h"
#include "tests/framework/AnimationData.h"
#include "tests/m3g/AnimationFixtures.h"

namespace {

using frameworktest::Bytes;

// Range 0: frames 10-50 with windows 20-25 (0x04), 26-30 (0x10) and 18-40 (0x40); range 1:
// frames 0-5 without windows.
Bytes table() {
    // The layout is a count of ranges, then for each range its first frame, last frame and number
    // of windows, followed by that many windows of first frame, last frame and a flag byte. A
    // window count that disagrees with the windows written after it would shift everything behind
    // it.
    Bytes b;
    b.s16(2);
    b.s16s({10, 50, 3});
    b.s16s({20, 25}).u8(0x04);
    b.s16s({26, 30}).u8(0x10);
    b.s16s({18, 40}).u8(0x40);
    b.s16s({0, 5, 0});
    return b;
}

class Player3D : public ::testing::Test {
protected:
    Player3D() {
        Bytes b = table();
        EXPECT_TRUE(manager.readAnimFile(b.data.data(), b.size(), "anim3d.bin"));
    }
    // The player is built on the manager, so the manager has to be declared first.
    AnimationManager3D manager;
    AnimPlayer3D player{manager};
};

TEST_F(Player3D, StartsForwardAndReversed) {
    // 40 frames between 10 and 50, at 40 ms each.
    EXPECT_EQ(manager.getAnimationDuration(0), 1600);
    player.startAnim(0, false, false);
    EXPECT_EQ(player.m_rangeStart, 400);
    EXPECT_EQ(player.m_rangeEnd, 2000);
    EXPECT_EQ(player.m_animTime, 400);
    EXPECT_EQ(player.m_flags, AnimPlayer3D::ANIM3D_ENABLED | AnimPlayer3D::ANIM3D_PLAYING);
    // The direction is set before the start because a restart picks its end of the range by it:
    // 2000 in reverse, 400 forward.
    player.setReverse(true);
    player.startAnim(0, true, false);
    EXPECT_EQ(player.m_animTime, 2000);
    EXPECT_TRUE(player.m_flags & AnimPlayer3D::ANIM3D_REVERSE);
}

TEST_F(Player3D, UpdatesAtTheEnds) {
    // A speed of 128 is normal, so 33 ms at 64 give 16 (the half is dropped) and at 256 give 66. A
    // loop carries the overshoot to the other end: 1990 + 33 is 23 past 2000 and becomes 423,
    // while 410 - 33 is 23 below 400 and becomes 1977. Without a loop the time stays on the end it
    // crossed and playing stops.
    struct Case {
        bool reverse, loop;
        int from, ms, speed, to;
        bool playing;
    } cases[] = {
        {false, true, 1990, 33, 128, 423, true},   {false, false, 1990, 33, 128, 2000, false},
        {true, true, 410, 33, 128, 1977, true},    {true, false, 410, 33, 128, 400, false},
        {false, false, 1000, 33, 64, 1016, true},  {false, false, 1000, 33, 256, 1066, true},
        {false, false, 1967, 33, 128, 2000, true},  // reaching the end exactly does not stop
        {false, true, 500, 1600, 128, 2000, true},  // a step that covers the range jumps to its end
        {true, true, 500, 2000, 128, 2000, true},
    };
    for (const Case& c : cases) {
        AnimPlayer3D p(manager);
        p.setReverse(c.reverse);
        p.startAnim(0, true, c.loop);
        p.m_speed = c.speed;
        // Set after startAnim, since the restart would put the time back on an end of the range.
        p.setAnimWorldTime(c.from);
        p.updateAnim(c.ms);
        EXPECT_EQ(p.m_animTime, c.to) << c.from << " " << c.ms << " " << c.speed;
        EXPECT_EQ((p.m_flags & AnimPlayer3D::ANIM3D_PLAYING) != 0, c.playing) << c.from << " " << c.ms;
    }
}

TEST_F(Player3D, ResumingBringsTheTimeBackIntoTheRange) {
    player.startAnim(0, false, false);
    player.setAnimWorldTime(2500);
    // With the second argument false the player keeps its time and only clamps it into 400-2000,
    // so 2500 becomes 2000 and, below, 100 becomes 400.
    player.startAnim(0, false, true);
    EXPECT_EQ(player.m_animTime, 2000);
    player.setAnimWorldTime(100);
    player.startAnim(0, false, true);
    EXPECT_EQ(player.m_animTime, 400);
}

TEST_F(Player3D, Windows) {
    player.startAnim(0, true, false);
    EXPECT_EQ(player.getWindowIndex(), -1);
    EXPECT_EQ(player.getWindowFlags(), 0);
    player.setAnimWorldTime(1000);  // frame 25
    // The last frame of a window still belongs to it: frame 25 is inside 20-25 but not yet in
    // 26-30. Index 3 is past the three windows and simply answers false.
    EXPECT_TRUE(player.isWithinWindow(0));
    EXPECT_FALSE(player.isWithinWindow(1));
    EXPECT_FALSE(player.isWithinWindow(3));
    EXPECT_EQ(player.getWindowIndex(), 0);
    // The flags of all windows around the time are combined: 0x04 from 20-25 and 0x40 from 18-40.
    // The index above names only the first of them.
    EXPECT_EQ(player.getWindowFlags(), 0x44);
    // A window already counts as passed on its last frame, while the time is still within it.
    EXPECT_TRUE(player.hasPassedWindow(0));
    EXPECT_FALSE(player.hasPassedWindow(1));
    EXPECT_TRUE(player.hasPassedWindow());
    // A player that has not started a range has no windows to look up and must still answer.
    AnimPlayer3D fresh(manager);
    EXPECT_EQ(fresh.getWindowIndex(), -1);
    EXPECT_EQ(fresh.getWindowFlags(), 0);
    EXPECT_FALSE(fresh.hasPassedWindow());
}

TEST_F(Player3D, OutOfRangeStartsChangeNothing) {
    // Starts looping on range 1, so a refused start that still touched the range or the flags
    // would show: the calls below ask for no loop.
    player.startAnim(1, false, true);
    for (int range : {2, -1}) {
        player.startAnim(range, true, false);
        EXPECT_EQ(player.m_range, 1);
        EXPECT_TRUE(player.m_flags & AnimPlayer3D::ANIM3D_LOOP);
    }
}

TEST_F(Player3D, DurationAndSpeed) {
    player.startAnim(0, true, false);
    EXPECT_EQ(player.getAnimDuration(), 1600);
    // The duration is reached by changing the speed: 1600 x 128 / 800 = 256.
    EXPECT_EQ(player.setDuration(800), 256);
    EXPECT_EQ(player.getAnimDuration(), 800);
    // Zero and negative durations are ignored, and so is one so long that the speed would round to
    // 0 (1600 x 128 / 1000000); the earlier 256 stays.
    for (int ms : {0, -5, 1000000}) EXPECT_EQ(player.setDuration(ms), 256) << ms;
    // This time counts from the start of the range, so 100 is 400 + 100 in m_animTime.
    player.setAnimTime(100);
    EXPECT_EQ(player.m_animTime, 500);
    EXPECT_EQ(player.getAnimTime(), 100);
}

TEST_F(Player3D, ClassName) {
    midp::Class* c = player.getClass();
    midp::String* name = c->getName();
    EXPECT_STREQ(name->c_str(), "game.AnimPlayer3D");
    EXPECT_EQ(c->newInstance(), nullptr);
    // The caller owns both the name and the class object.
    delete name;
    delete c;
}

// A node with a translation track over 0-4000 ms (x = time / 1000) ends where its time says.
TEST_F(Player3D, MovesARealNode) {
    using namespace m3g;
    KeyframeSequence* seq = m3gtest::makeSequence(KeyframeSequence::LINEAR, KeyframeSequence::CONSTANT, 0, 3,
                                                  {0, 4000}, {0, 0, 0, 4, 0, 0});
    auto* node = new Group();
    node->addAnimationTrack(m3gtest::makeTrack(seq, AnimationTrack::TRANSLATION));
    player.setNode(node);
    player.startAnim(0, true, false);
    for (int i = 0; i < 30; ++i) player.updateAnim(33);  // 400 + 990
    float t[3];
    node->getTranslation(t);
    EXPECT_NEAR(t[0], 1.390f, 1e-3f);
    // Another 990 ms would lead to 2380, so the time stops on the range's end at 2000, although
    // the track itself runs on to 4000.
    for (int i = 0; i < 30; ++i) player.updateAnim(33);
    node->getTranslation(t);
    EXPECT_NEAR(t[0], 2.0f, 1e-3f);
    EXPECT_FALSE(player.m_flags & AnimPlayer3D::ANIM3D_PLAYING);
    player.setNode(nullptr);
}

TEST(AnimationTable3D, DamagedFilesAreRefused) {
    Bytes good = table();
    AnimationManager3D manager;
    // Each proper prefix of a good file is refused, the empty one included, and leaves no ranges
    // behind.
    for (int n = 0; n < good.size(); ++n) {
        EXPECT_FALSE(manager.readAnimFile(good.data.data(), n, "anim3d.bin")) << n;
        EXPECT_EQ(manager.animationCount(), 0);
    }
    Bytes hugeWindows;
    // Announces 32767 windows with a single byte following, so the count has to be checked against
    // the bytes left.
    hugeWindows.s16(1).s16s({0, 5, 32767}).u8(0);
    EXPECT_FALSE(manager.readAnimFile(hugeWindows.data.data(), hugeWindows.size(), "anim3d.bin"));
    Bytes none;
    // A negative count is read as an empty table, not as damage. Starting range 0 on it leaves the
    // player without a range.
    none.s16(-3);
    EXPECT_TRUE(manager.readAnimFile(none.data.data(), none.size(), "anim3d.bin"));
    AnimPlayer3D player(manager);
    player.startAnim(0, true, true);
    EXPECT_EQ(player.m_range, -1);
}

}  // namespace
