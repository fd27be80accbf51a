// The quad animation player and the flashing effects.
#include <gtest/gtest.h>

#include "QuadEngineStubs.h"
#include "QuadFileBuilder.h"
#include "framework/AnimPlayerQuad.h"
#include "framework/FlashingEffects.h"
#include "framework/QuadEffectManager.h"

using frameworktest::QuadFile;
using frameworktest::QuadFileAnimation;
using frameworktest::QuadFileMesh;

namespace {

constexpr int LOOP = QuadEffectManager::QUAD_PLAY_LOOP;
constexpr int RESTART = QuadEffectManager::QUAD_PLAY_RESTART;

// One loaded mesh and animations on it: 0 the three-keyframe example (durations 100, 200, 0;
// offset x 0, 1.0, 2.0), 1 the same with every duration 0, 2 with no keyframes, 3 width and
// height of the mesh together.
class AnimPlayerQuadTest : public ::testing::Test {
protected:
    // Builds a quad file in memory, reads its records and then loads group 0, which creates the
    // mesh's node. The node is asserted because the tests rely on animation updates reaching it.
    void SetUp() override {
        frameworktest::resetQuadEngine();
        QuadFile f;
        f.images = {{0}};
        f.regions = {{}};
        f.groups = {{-1, 1, 0, 0, 0, 1}};
        f.meshes = {QuadFileMesh{}};
        QuadFileAnimation example;
        // An attribute is a mesh and the property to drive: 0 is offset x, 2 the width and 3 the
        // height. A keyframe holds its duration and then one value for each attribute, in 16.16
        // fixed point, so 65536 is 1.0. The duration is the time from this keyframe to the next,
        // which leaves the last one's at 0.
        example.attributes = {{0, 0}};
        example.keyframes = {{100, 0}, {200, 65536}, {0, 131072}};
        QuadFileAnimation zero = example;
        zero.keyframes = {{0, 0}, {0, 65536}, {0, 131072}};
        QuadFileAnimation none;
        none.attributes = {{0, 0}};
        QuadFileAnimation size;
        size.attributes = {{0, 2}, {0, 3}};
        size.keyframes = {{100, 0, 0}, {0, 65536, 131072}};
        f.animations = {example, zero, none, size};
        ::testing::internal::CaptureStderr();  // the missing image's line
        frameworktest::loadQuadBytes(quads, f.bytes());
        quads.loadQuads(0);
        ::testing::internal::GetCapturedStderr();
        ASSERT_NE(quads.meshes()[0].m_node, nullptr);
    }

    AnimPlayerQuad& player(int n) { return *quads.m_anims[n]; }
    int offsetX() { return quads.meshes()[0].m_offsetX; }

    QuadEffectManager quads;
};

// Values are interpolated within the current interval. 50 of 100 ms gives half of 65536; at 150 ms
// the time is 50 of 200 into the second interval, 65536 + 16384 = 81920. The last update passes
// the total of 300 ms, so the play ends exactly on the last keyframe.
TEST_F(AnimPlayerQuadTest, PlaysThroughTheKeyframesAndStopsOnTheLast) {
    AnimPlayerQuad& p = player(0);
    quads.playAnim(0, 0);
    quads.updateAnim(0, 50);
    EXPECT_EQ(offsetX(), 32768);
    quads.updateAnim(0, 100);
    EXPECT_EQ(p.m_keyframe, 1);
    EXPECT_EQ(p.m_keyTime, 50);
    EXPECT_EQ(offsetX(), 81920);
    quads.updateAnim(0, 200);
    EXPECT_EQ(offsetX(), 131072);
    EXPECT_FALSE(p.m_playing);
    EXPECT_EQ(p.m_keyframe, 2);
    // The node follows the record.
    EXPECT_FALSE(quads.meshes()[0].m_dirty);
}

TEST_F(AnimPlayerQuadTest, ALoopCarriesTheSurplusIntoTheFirstInterval) {
    AnimPlayerQuad& p = player(0);
    quads.playAnim(0, LOOP);
    // One pass takes 100 + 200 ms, so 350 leaves 50 for the first interval of the next pass.
    quads.updateAnim(0, 350);
    EXPECT_TRUE(p.m_playing);
    EXPECT_EQ(p.m_keyframe, 0);
    EXPECT_EQ(p.m_keyTime, 50);
    EXPECT_EQ(offsetX(), 32768);
    // Several passes in one update.
    quads.updateAnim(0, 3 * 300 + 10);
    // 50 + 910 = 960, which is three passes of 300 and 60 ms over.
    EXPECT_EQ(p.m_keyTime, 60);
}

TEST_F(AnimPlayerQuadTest, ReversePlayEndsBetweenTheFirstTwoKeyframes) {
    AnimPlayerQuad& p = player(0);
    quads.playAnimReverse(0, 0);
    EXPECT_EQ(offsetX(), 131072);
    // Going back 250 ms uses up the 200 ms interval and 50 of the 100 ms one. m_keyframe and
    // m_keyTime still measure from the interval's lower keyframe, while getCurrentKeyframe names
    // the upper one that a reverse play is leaving.
    quads.updateAnim(0, 250);
    EXPECT_EQ(p.m_keyframe, 0);
    EXPECT_EQ(p.m_keyTime, 50);
    EXPECT_EQ(p.getCurrentKeyframe(), 1);
    EXPECT_EQ(offsetX(), 32768);
    // Only 50 ms are left above keyframe 0, so the 51st crosses it and ends the play there.
    quads.updateAnim(0, 51);
    EXPECT_FALSE(p.m_playing);
    EXPECT_EQ(offsetX(), 0);
}

TEST_F(AnimPlayerQuadTest, PlayContinuesUnlessRestarted) {
    AnimPlayerQuad& p = player(0);
    quads.playAnim(0, 0);
    quads.updateAnim(0, 50);
    // Without RESTART a second play call carries on from where the animation stands, so calling it
    // repeatedly does not hold it at the start.
    quads.playAnim(0, 0);
    EXPECT_EQ(p.m_keyTime, 50);
    quads.playAnim(0, RESTART);
    EXPECT_EQ(p.m_keyTime, 0);
    EXPECT_EQ(offsetX(), 0);
    EXPECT_TRUE(p.m_playing);
    // Stopping keeps the values written.
    quads.updateAnim(0, 150);
    quads.stopAnim(0);
    // A stopped animation ignores the time, so the offset stays at the value for 150 ms.
    quads.updateAnim(0, 100);
    EXPECT_EQ(offsetX(), 81920);
}

TEST_F(AnimPlayerQuadTest, PlayToAKeyframe) {
    AnimPlayerQuad& p = player(0);
    p.snapToFrame(1);
    // Set by hand, so that the stop made by playAnimTo can be seen.
    p.m_playing = true;
    quads.playAnimTo(0, 1);  // already there: only stops
    EXPECT_FALSE(p.m_playing);
    EXPECT_EQ(p.m_keyframe, 1);

    quads.playAnim(0, RESTART);
    quads.updateAnim(0, 130);  // 30 ms past keyframe 1
    // The time lies beyond the target, so the play runs in reverse, from the keyframe above the
    // current position down to keyframe 1.
    quads.playAnimTo(0, 1);
    EXPECT_TRUE(p.m_reverse);
    EXPECT_EQ(p.m_from, 2);
    quads.updateAnim(0, 30);  // back on keyframe 1; the next step below it ends the play
    EXPECT_EQ(p.m_keyframe, 1);
    quads.updateAnim(0, 1);
    EXPECT_FALSE(p.m_playing);
    EXPECT_EQ(p.m_keyframe, 1);
    EXPECT_EQ(offsetX(), 65536);

    quads.playAnimTo(0, 99);  // clamped to the last keyframe
    EXPECT_EQ(p.m_to, 2);
    // Far more than the 200 ms between keyframes 1 and 2, so the play ends on the last value.
    quads.updateAnim(0, 1000);
    EXPECT_EQ(offsetX(), 131072);
    quads.playAnimTo(-1, 0);  // ignored
    EXPECT_FALSE(p.m_playing);
}

TEST_F(AnimPlayerQuadTest, SnapToTimeKeepsThePlayState) {
    AnimPlayerQuad& p = player(0);
    // The time is counted from the given keyframe: 150 ms from keyframe 0 is 50 ms past keyframe
    // 1. The values are written at once, without a play or an update.
    p.snapToTime(0, 150);
    EXPECT_EQ(p.m_keyframe, 1);
    EXPECT_EQ(p.m_keyTime, 50);
    EXPECT_EQ(offsetX(), 81920);
    EXPECT_FALSE(p.m_playing);
    EXPECT_FALSE(p.m_reverse);
    EXPECT_EQ(p.m_from, 0);
    EXPECT_EQ(p.m_to, 2);

    // A negative time steps backward, here from the last keyframe: 200 - 150 = 50 ms into the
    // second interval, the same place as before. The direction and the play range stay as they
    // were.
    p.snapToTime(2, -150);
    EXPECT_EQ(p.m_keyframe, 1);
    EXPECT_EQ(p.m_keyTime, 50);
    EXPECT_EQ(offsetX(), 81920);
    EXPECT_FALSE(p.m_reverse);
    EXPECT_EQ(p.m_from, 0);
}

TEST_F(AnimPlayerQuadTest, TwoAttributesOfOneMeshUpdateItsNodeOnce) {
    quads.playAnim(3, 0);
    // Read after playAnim, so only node updates made by updateAnim are counted. Both attributes
    // are written to the mesh's record first and its node follows once.
    const int before = quads.nodeUpdates();
    quads.updateAnim(3, 50);
    EXPECT_EQ(quads.nodeUpdates() - before, 1);
    EXPECT_EQ(quads.meshes()[0].m_width, 32768);
    EXPECT_EQ(quads.meshes()[0].m_height, 65536);
}

TEST_F(AnimPlayerQuadTest, DegenerateAnimationsReturn) {
    // Every duration 0 in a loop: the update returns, on the loop's start.
    quads.playAnim(1, LOOP);
    // A pass of no length never uses up the surplus time, so a loop that only subtracted durations
    // would not end. The reverse play below meets the same case.
    quads.updateAnim(1, 10);
    EXPECT_TRUE(player(1).m_playing);
    quads.playAnimReverse(1, LOOP | RESTART);
    quads.updateAnim(1, 10);
    // Without keyframes nothing happens.
    for (auto op : {+[](QuadEffectManager& q) { q.playAnim(2, LOOP); },
                    +[](QuadEffectManager& q) { q.playAnimReverse(2, LOOP); },
                    +[](QuadEffectManager& q) { q.playAnimAcross(2, LOOP, 0, 5); },
                    +[](QuadEffectManager& q) { q.playAnimTo(2, 3); },
                    +[](QuadEffectManager& q) { q.m_anims[2]->snapToTime(4, -10); },
                    +[](QuadEffectManager& q) { q.m_anims[2]->snapToFrame(1); }}) {
        // The unary plus turns each lambda into a plain function pointer, which gives the braced
        // list the single element type it needs.
        op(quads);
        quads.updateAnim(2, 10);
        EXPECT_FALSE(player(2).m_playing);
    }
    // A backward loop over nothing from keyframe 0, and keyframes from callers outside the animation.
    AnimPlayerQuad& p = player(0);
    quads.playAnimAcross(0, LOOP | RESTART, 0, 0);
    quads.updateAnim(0, 10);
    EXPECT_EQ(p.m_keyframe, 0);
    // Both keyframes are clamped into 0-2. The start then lies above the end, so this is a reverse
    // play from 2 to 0.
    quads.playAnimAcross(0, LOOP | RESTART, 7, -3);
    EXPECT_EQ(p.m_from, 2);
    EXPECT_EQ(p.m_to, 0);
    quads.updateAnim(0, 1000);
    p.snapToFrame(-5);
    EXPECT_EQ(p.m_keyframe, 0);
    // Keyframe 40 is clamped to 2, and the 10 ms go backward because the play is in reverse: 200 -
    // 10 = 190 in the second interval.
    p.snapToTime(40, 10);  // from the last keyframe, backward as the current play
    EXPECT_EQ(p.m_keyframe, 1);
    EXPECT_EQ(p.m_keyTime, 190);
}

// Group 1 holds the 18 flash meshes 6-23, animated by 3-20 over two keyframes of 100 ms; mesh 0
// is the area, 200 x 100 at (100, 50).
class FlashingEffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        frameworktest::resetQuadEngine();
        QuadFile f;
        f.images = {{0}};
        f.regions = {{}};
        f.groups = {{-1, 1, 0, 0, 0, 6}, {-1, 1, 0, 0, 6, 18}};
        for (int m = 0; m < 24; ++m) {
            QuadFileMesh mesh;
            mesh.group = m < 6 ? 0 : 1;
            f.meshes.push_back(mesh);
        }
        // The mesh is placed by its centre: 200 - 200 / 2 and 100 - 100 / 2 give the area's corner
        // at (100, 50).
        f.meshes[0].x = 200;
        f.meshes[0].y = 100;
        f.meshes[0].width = 200;
        f.meshes[0].height = 100;
        for (int a = 0; a < 21; ++a) {
            QuadFileAnimation anim;
            // Flash n is played by animation n + 3 on mesh n + 6, so animation a drives mesh a +
            // 3. Animations 0-2 only fill the places before the flashes.
            anim.attributes = {{a < 3 ? 0 : a + 3, 4}};
            anim.keyframes = {{100, 0}, {0, 65536}};
            f.animations.push_back(anim);
        }
        ::testing::internal::CaptureStderr();
        frameworktest::loadQuadBytes(quads, f.bytes());
        // Created after the file is read, since the constructor loads group 1 from its records.
        flashes = new FlashingEffects(quads);
        ::testing::internal::GetCapturedStderr();
    }
    void TearDown() override { delete flashes; }

    QuadEffectManager quads;
    FlashingEffects* flashes = nullptr;
};

TEST_F(FlashingEffectsTest, KeepsGroupOneLoadedForItsLifetime) {
    EXPECT_NE(quads.groups()[1].m_node, nullptr);
    delete flashes;
    // Cleared so that TearDown deletes a null pointer, which does nothing, and not the same object
    // again.
    flashes = nullptr;
    EXPECT_EQ(quads.groups()[1].m_node, nullptr);
}

TEST_F(FlashingEffectsTest, StartsFlashesInsideTheAreaAndCountsThemDown) {
    flashes->start(0, 0, 12);
    flashes->update(0, nullptr);
    EXPECT_EQ(flashes->m_flashesRunning, 0) << "no time, no flash";
    // A draw below ms x 1024 starts flash 5 at (150, 120).
    frameworktest::quadEngine().draws = {33 * 1024 - 1, 5, 150, 120};
    // The scripted draws are used in order: the chance, the flash, then x and y. The chance 33791
    // is just below 33 x 1024 = 33792, so flash 5 starts, with animation 8 and mesh 11.
    flashes->update(33, nullptr);
    EXPECT_EQ(flashes->m_flashesRunning, 1);
    EXPECT_TRUE(quads.m_anims[8]->m_playing);
    EXPECT_EQ(quads.getMeshX(11), 150);
    EXPECT_EQ(quads.getMeshY(11), 120);
    // A draw at ms x 1024 starts nothing.
    frameworktest::quadEngine().draws = {33 * 1024};
    flashes->update(33, nullptr);
    EXPECT_EQ(flashes->m_flashesRunning, 1);
    // The single draw is used up by the chance; a flash, x or y is drawn only once a flash is due.
    EXPECT_TRUE(frameworktest::quadEngine().draws.empty());
    // The flash ends after its 100 ms.
    frameworktest::quadEngine().draws = {65535};
    // 65535 is below 70 x 1024 = 71680 and would start another flash, but after end() none may
    // begin. The running one has had 33 ms from the second update, and 70 more take it past its
    // 100.
    flashes->end();
    flashes->update(70, nullptr);
    EXPECT_EQ(flashes->m_flashesRunning, 0);
    EXPECT_FALSE(flashes->m_flashActive);
}

TEST_F(FlashingEffectsTest, AFlashStillPlayingIsNotStartedAgainAndTheRangeIsClamped) {
    // There are 18 flashes, 0-17, so of the five asked for from 17 on only one remains.
    flashes->start(0, 17, 5);
    EXPECT_EQ(flashes->m_firstFlash, 17);
    EXPECT_EQ(flashes->m_flashCount, 1);
    // 64 x 1024 = 65536 lies above the largest 16-bit draw, so a flash is due on both updates, and
    // the only candidate is flash 17.
    for (int i = 0; i < 2; ++i) flashes->update(64, nullptr);  // every draw starts one
    EXPECT_EQ(flashes->m_flashesRunning, 1);
    EXPECT_TRUE(quads.m_anims[20]->m_playing);
    // The first update starts the flash and the second moves it on by 64 ms; a restart would have
    // put the time back to 0.
    EXPECT_EQ(quads.m_anims[20]->m_keyTime, 64);
}

}  // namespace
