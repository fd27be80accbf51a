/*
 * Checks how animation, sub-image and palette files are read, and how a frame is then drawn and
 * measured. Tests write a file in memory, read it into the installed data and call the static
 * AnimationManager methods, which look up that same data. A primitive is a type byte followed by
 * its values, and the tests cover the separate walks over such lists: drawing, extents, collision
 * boxes and fire points. Refused files are checked by looking for tables that haven't changed.
 */
#include <gtest/gtest.h>

#include <climits>

#include "framework/AnimPlayer.h"
#include "framework/AnimationManager.h"
#include "runtime/lcdui/Image.h"
#include "tests/framework/AnimationData.h"

namespace {

using frameworktest::Bytes;
using frameworktest::InstalledAnimationData;
using frameworktest::RecordingGraphics;

// animdata.bin whose animation 0 has one frame of 50 ms with the given primitive bytes, and whose
// other 26 animations are empty.
Bytes oneFrame(int primCount, const Bytes& prims) {
    Bytes b;
    // Frame count, duration and primitive count. The count must match the bytes passed in, since
    // nothing here checks it.
    b.u8(1).s16(50).u8(primCount);
    b.data.insert(b.data.end(), prims.data.begin(), prims.data.end());
    // The file has no animation count of its own: the reader expects an entry for each id and
    // refuses a file that ends early.
    for (int a = 1; a < AnimationManager::ANIM_COUNT; ++a) b.u8(0);
    return b;
}

// image.bin: sub-image 0 is (2, 3, 16 x 8) of slot 0, sub-image 1 of slot 5; the rest empty.
Bytes subImages() {
    Bytes b;
    // A record is slot, x, y, width and height, two bytes each.
    b.s16s({0, 2, 3, 16, 8});
    b.s16s({5, 0, 0, 4, 4});
    for (int i = 2; i < AnimationManager::SUBIMAGE_COUNT; ++i) b.s16s({0, 0, 0, 0, 0});
    return b;
}

class Animations : public ::testing::Test {
protected:
    // May be called more than once in a test: a good file replaces the animation read before it.
    bool read(const Bytes& anim) {
        return AnimationManager::readAnimations(d.data, anim.data.data(), anim.size(), "animdata.bin");
    }
    InstalledAnimationData d;
    RecordingGraphics g;
};

TEST_F(Animations, SlotCountsOfEveryType) {
    // A slot count is the type itself plus its values: type 4, a filled rectangle, has four values
    // and takes 5, and type 10, a colour, takes 2. Type 9 and types outside the table give 0.
    const int expected[] = {4, 5, 5, 5, 5, 5, 5, 3, 5, 0, 2, 4, 5};
    for (int type = 0; type <= 12; ++type)
        EXPECT_EQ(AnimationManager::getNumAttributes(type), expected[type]);
    EXPECT_EQ(AnimationManager::getNumAttributes(13), 0);
    EXPECT_EQ(AnimationManager::getNumAttributes(-1), 0);
    // An id out of range gives -1, which keeps it apart from an animation that exists but has no
    // frames.
    EXPECT_EQ(AnimationManager::animGetNumFrames(27), -1);
    EXPECT_EQ(AnimationManager::animGetNumFrames(-1), -1);
    EXPECT_EQ(AnimationManager::animGetNumFrames(0), 0);
}

TEST_F(Animations, TriangleAndLineExtents) {
    // Two corners are stored, (10, 20) and (30, 40). The third takes the first one's x and the
    // second one's y, which gives (10, 40), and the draw position of 100, 100 is added to all
    // three.
    ASSERT_TRUE(read(oneFrame(1, Bytes().u8(12).s16s({10, 20, 30, 40}))));
    AnimationManager::drawAnimFrame(&g, 0, 0, 100, 100);
    EXPECT_EQ(g.calls[0], "fillTriangle 110 120 130 140 110 140");
    EXPECT_EQ(AnimationManager::getAnimFrameWidth(0, 0), 20);
    EXPECT_EQ(AnimationManager::getAnimFrameHeight(0, 0), 20);

    // The line runs from (5, 9) back to (1, 2), so the extents must sort its ends: left 1, top 2,
    // width 5 - 1 = 4 and height 9 - 2 = 7.
    ASSERT_TRUE(read(oneFrame(1, Bytes().u8(8).s16s({5, 9, 1, 2}))));
    EXPECT_EQ(AnimationManager::getAnimFrameX(0, 0), 1);
    EXPECT_EQ(AnimationManager::getAnimFrameY(0, 0), 2);
    EXPECT_EQ(AnimationManager::getAnimFrameWidth(0, 0), 4);
    EXPECT_EQ(AnimationManager::getAnimFrameHeight(0, 0), 7);
}

TEST_F(Animations, ClipNarrowsTheRestAndComesBackWhileTheColourStays) {
    Bytes palette;
    palette.u8(0).u8(0).u8(0).u8(200).u8(128).u8(255);
    AnimationManager::readColors(d.data, palette.data.data(), palette.size(), 738);
    Bytes prims;
    prims.u8(4).s16s({0, 0, 50, 50});  // before the clip
    prims.u8(1).s16s({10, 10, 5, 5});  // clip
    prims.u8(10).u8(1);                // colour 1
    prims.u8(3).s16s({0, 0, 50, 50});  // after the clip
    ASSERT_TRUE(read(oneFrame(4, prims)));
    g.setClip(0, 0, 1024, 600);
    // Forgets the setClip above, so that the list starts with the frame's own calls.
    g.calls.clear();
    AnimationManager::drawAnimFrame(&g, 0, 0, 100, 200);
    // The position 100, 200 is added to the clip as well as to the rectangles. The closing setClip
    // puts back the clip found at the start, while no second setColor follows.
    std::vector<std::string> expected = {"fillRect 100 200 50 50", "clipRect 110 210 5 5",
                                         "setColor 200 128 255", "drawRect 100 200 50 50",
                                         "setClip 0 0 1024 600"};
    EXPECT_EQ(g.calls, expected);
    EXPECT_EQ(g.getColor() & 0xFFFFFF, 0xC880FF);
    // The clip counts in the extents.
    EXPECT_EQ(AnimationManager::getAnimFrameWidth(0, 0), 50);
}

TEST_F(Animations, PaletteEntriesPastTheFileAreBlack) {
    Bytes palette;
    palette.u8(1).u8(2).u8(3);
    AnimationManager::readColors(d.data, palette.data.data(), palette.size(), 6);
    // Entry 1 is past the three bytes given, while 2, 255 and -1 are outside the six-byte palette
    // altogether. None of them may read beyond the data.
    for (int index : {1, 2, 255, -1}) {
        g.calls.clear();
        AnimationManager::setColor(&g, index);
        EXPECT_EQ(g.calls[0], "setColor 0 0 0") << index;
    }
    AnimationManager::setColor(&g, 0);
    EXPECT_EQ(g.calls.back(), "setColor 1 2 3");
}

TEST_F(Animations, MirroredImageCoversThePlainOnesRectangle) {
    Bytes sub = subImages();
    ASSERT_TRUE(AnimationManager::readSubimages(d.data, sub.data.data(), sub.size(), "image.bin"));
    Bytes prims;
    prims.u8(0).s16s({0, 5, 6});   // sub-image 0 at (5, 6)
    prims.u8(11).s16s({0, 5, 6});  // mirrored
    prims.u8(0).s16s({1, 0, 0});   // slot 5 is empty: not drawn
    ASSERT_TRUE(read(oneFrame(3, prims)));
    auto* image = midp::Image::createImage(4, 4);
    // Fills the slot by hand, as reading sub-images only stores rectangles and slot numbers. Slot
    // 5 stays empty for the third primitive.
    d.data.m_imageSlots[0].store(image);
    midp::INCREF(image);
    AnimationManager::drawAnimFrame(&g, 0, 0, 10, 20);
    // Both images land at 10 + 5 and 20 + 6. The calls differ in the transform alone, where 2 is
    // MIDP's mirror about the vertical axis.
    std::vector<std::string> expected = {"drawRegion 2 3 16 8 0 15 26 9", "drawRegion 2 3 16 8 2 15 26 9",
                                         "setClip 0 0 1024 600"};
    EXPECT_EQ(g.calls, expected);
    // Both images span 5 to 21; the empty slot's primitive at 0 still counts.
    EXPECT_EQ(AnimationManager::getAnimFrameWidth(0, 0), 21);
}

TEST_F(Animations, CollisionBoxesAndFirePoints) {
    Bytes prims;
    prims.u8(7).s16s({-3, 4});
    prims.u8(2).s16s({1, 2, 3, 4});
    prims.u8(2).s16s({9, 9, 9, 9});
    prims.u8(7).s16s({30, 40});
    ASSERT_TRUE(read(oneFrame(4, prims)));
    // Filled with -1 so that the zeros written by the failing call below can be told from
    // untouched values.
    int box[4] = {-1, -1, -1, -1};
    // With two boxes in the frame, the first one wins.
    EXPECT_TRUE(AnimationManager::getAnimFrameCollisionBox(box, 0, 0));
    EXPECT_EQ(std::vector<int>(box, box + 4), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_FALSE(AnimationManager::getAnimFrameCollisionBox(box, -1, 0));
    EXPECT_EQ(std::vector<int>(box, box + 4), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(AnimationManager::getAnimFrameFirePointCount(0, 0), 2);
    int point[2];
    // The index counts fire points and skips other primitives: number 1 is the fourth primitive,
    // at (30, 40). An index past the last one returns false and clears the point.
    EXPECT_TRUE(AnimationManager::getAnimFrameFirePoint(point, 0, 0, 1));
    EXPECT_EQ(point[0], 30);
    EXPECT_EQ(point[1], 40);
    EXPECT_FALSE(AnimationManager::getAnimFrameFirePoint(point, 0, 0, 2));
    EXPECT_EQ(point[0], 0);
    // Fire points widen the extents: -3 to 30.
    EXPECT_EQ(AnimationManager::getAnimFrameX(0, 0), -3);
    EXPECT_EQ(AnimationManager::getAnimFrameWidth(0, 0), 33);
    // Nothing of them is drawn.
    AnimationManager::drawAnimFrame(&g, 0, 0, 0, 0);
    EXPECT_EQ(g.calls, std::vector<std::string>{"setClip 0 0 1024 600"});
}

TEST_F(Animations, MeaninglessTypesTakeOneSlotInEveryWalk) {
    Bytes prims;
    // Types 9 and 200 have no values, so just their type byte is written. Their slot count is 0,
    // yet a walk must step over one slot: by stepping 0 it would never get past them, and by
    // stepping more it would miss the rectangle.
    prims.u8(9);
    prims.u8(200);
    prims.u8(4).s16s({1, 2, 3, 4});
    ASSERT_TRUE(read(oneFrame(3, prims)));
    AnimationManager::drawAnimFrame(&g, 0, 0, 0, 0);
    EXPECT_EQ(g.calls[0], "fillRect 1 2 3 4");
}

TEST_F(Animations, ColourOnlyFrameHasNoExtent) {
    ASSERT_TRUE(read(oneFrame(1, Bytes().u8(10).u8(3))));
    EXPECT_EQ(AnimationManager::getAnimFrameWidth(0, 0), 0);
    EXPECT_EQ(AnimationManager::getAnimFrameHeight(0, 0), 0);
    // A colour has no position, so the smallest x is still at its starting value. Callers can't
    // take this x as a place to draw, whereas a frame with no primitives at all gives 0.
    EXPECT_EQ(AnimationManager::getAnimFrameX(0, 0), INT_MAX);
    ASSERT_TRUE(read(oneFrame(0, Bytes())));
    EXPECT_EQ(AnimationManager::getAnimFrameX(0, 0), 0);
    EXPECT_EQ(AnimationManager::getAnimFrameWidth(0, 0), 0);
}

// Damaged files are refused whole: the tables stay as they were set up.
TEST_F(Animations, DamagedAnimationFilesAreRefused) {
    // 200 frames in total, against the 150 that LargeCountsStayPositive gets accepted.
    Bytes tooManyFrames;
    for (int a = 0; a < 2; ++a) {
        tooManyFrames.u8(100);
        for (int f = 0; f < 100; ++f) tooManyFrames.s16(10).u8(0);
    }
    // 7 frames of 50 rectangles at 5 slots each ask for 1750 slots.
    Bytes tooManySlots;
    tooManySlots.u8(7);
    for (int f = 0; f < 7; ++f) {
        tooManySlots.s16(10).u8(50);
        for (int p = 0; p < 50; ++p) tooManySlots.u8(4).s16s({0, 0, 1, 1});
    }
    // Sub-image numbers are checked on reading, for plain and mirrored images alike.
    Bytes badSubImage = oneFrame(1, Bytes().u8(0).s16s({59, 0, 0}));
    Bytes negativeSubImage = oneFrame(1, Bytes().u8(11).s16s({-1, 0, 0}));
    for (const Bytes* bad : {&tooManyFrames, &tooManySlots, &badSubImage, &negativeSubImage}) {
        EXPECT_FALSE(read(*bad));
        EXPECT_EQ(AnimationManager::animGetNumFrames(0), 0);
    }
    // Every truncation of a good file.
    Bytes good = oneFrame(3, Bytes().u8(0).s16s({0, 1, 2}).u8(10).u8(7).u8(12).s16s({1, 2, 3, 4}));
    // Animation 0 is complete after 22 of the 48 bytes, so the longer cuts lose nothing but empty
    // animations and must still be refused.
    for (int n = 0; n < good.size(); ++n) {
        EXPECT_FALSE(AnimationManager::readAnimations(d.data, good.data.data(), n, "animdata.bin")) << n;
        EXPECT_EQ(AnimationManager::animGetNumFrames(0), 0);
    }
    EXPECT_TRUE(read(good));
    EXPECT_EQ(AnimationManager::animGetNumFrames(0), 1);
}

TEST_F(Animations, DamagedSubImageFilesAreRefused) {
    Bytes good = subImages();
    Bytes badSlot = good;
    // Byte 1 is the low byte of the first record's slot number, which turns slot 0 into 14.
    badSlot.data[1] = 14;
    EXPECT_FALSE(AnimationManager::readSubimages(d.data, badSlot.data.data(), badSlot.size(), "image.bin"));
    EXPECT_FALSE(AnimationManager::readSubimages(d.data, good.data.data(), good.size() - 1, "image.bin"));
    // Record 0 was intact in the shortened file, but its width of 16 must not have been stored.
    EXPECT_EQ(d.data.m_subImages[0].width, 0);
    EXPECT_TRUE(AnimationManager::readSubimages(d.data, good.data.data(), good.size(), "image.bin"));
    EXPECT_EQ(d.data.m_subImages[1].imageSlot, 5);
}

// Frame counts and primitive counts of 128 and more stay positive.
TEST_F(Animations, LargeCountsStayPositive) {
    Bytes b;
    // As a signed byte 150 reads as -106, so the reader has to treat counts as unsigned.
    b.u8(150);
    for (int f = 0; f < 150; ++f) b.s16(10).u8(0);
    b.data.back() = static_cast<signed char>(0);
    for (int a = 1; a < AnimationManager::ANIM_COUNT; ++a) b.u8(0);
    ASSERT_TRUE(read(b));
    EXPECT_EQ(AnimationManager::animGetNumFrames(0), 150);
    Bytes prims;
    for (int p = 0; p < 200; ++p) prims.u8(10).u8(0);
    ASSERT_TRUE(read(oneFrame(200, prims)));
    AnimationManager::drawAnimFrame(&g, 0, 0, 0, 0);
    // 200 setColor calls and the setClip that ends the frame.
    EXPECT_EQ(g.calls.size(), 201u);
}

// The runtime's fillArc centres on its point, its drawArc takes the box: both ellipses fill the
// primitive's box.
TEST_F(Animations, EllipsesFillTheirBox) {
    Bytes prims;
    prims.u8(5).s16s({0, 0, 20, 10});
    prims.u8(6).s16s({0, 0, 20, 10});
    ASSERT_TRUE(read(oneFrame(2, prims)));
    AnimationManager::drawAnimFrame(&g, 0, 0, 100, 100);
    EXPECT_EQ(g.calls[0], "drawArc 100 100 20 10 0 360");
    // The centre is 100 + 20 / 2 = 110 and 100 + 10 / 2 = 105.
    EXPECT_EQ(g.calls[1], "fillArc 110 105 20 10 0 360");
}

}  // namespace
