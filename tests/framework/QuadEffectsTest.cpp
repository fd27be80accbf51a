// Placing quads by region with the builders' exchanged axes.
#include <gtest/gtest.h>

#include "framework/QuadEffects.h"
#include "m3g/Mesh.h"

namespace {

// One in 16.16 fixed point, the scale of each position, size and factor in these tests.
constexpr int ONE = 65536;

struct Region {
    int x, y, width, height, anchor;
    int translationX, translationY;  // (-cy, -cx)
};

// The translation is the negated centre with x and y swapped. With no anchor bits the point is the
// top left corner: 10 + 4/2 = 12 and 20 + 6/2 = 23 give (-23, -12). Right subtracts half the width
// instead, 10 - 2 = 8, and bottom half the height, 20 - 3 = 17.
TEST(QuadEffectsTest, SetupQuadRegionCentresByTheAnchorAndExchangesTheAxes) {
    const Region cases[] = {
        {10 * ONE, 20 * ONE, 4 * ONE, 6 * ONE, 0, -23 * ONE, -12 * ONE},
        {10 * ONE, 20 * ONE, 4 * ONE, 6 * ONE, 4 | 2, -23 * ONE, -8 * ONE},         // right wins over centre
        {10 * ONE, 20 * ONE, 4 * ONE, 6 * ONE, 0x20 | 0x10, -17 * ONE, -12 * ONE},  // bottom wins
        {10 * ONE, 20 * ONE, 4 * ONE, 6 * ONE, 2 | 0x10, -20 * ONE, -10 * ONE},
        {-5 * ONE, -5 * ONE, ONE, ONE, 0x12, 5 * ONE, 5 * ONE},  // the paint-job sliders
    };
    for (const Region& c : cases) {
        m3g::Mesh mesh;
        mesh._incRef();
        // A rotation and a scale are set beforehand, so the checks below fail if the call leaves
        // either in place.
        mesh.setOrientationx(45 * ONE, 0, 0, ONE);
        mesh.setScalex(3 * ONE, 3 * ONE, 3 * ONE);
        QuadEffects::setupQuadRegion(&mesh, c.x, c.y, c.width, c.height, ONE, 2 * ONE, c.anchor);
        int t[3], s[3], q[4];
        mesh.getTranslationx(t);
        mesh.getScalex(s);
        mesh.getOrientationQuatx(q);
        EXPECT_EQ(t[0], c.translationX) << "anchor " << c.anchor;
        EXPECT_EQ(t[1], c.translationY) << "anchor " << c.anchor;
        EXPECT_EQ(t[2], 0);
        EXPECT_EQ(s[0], c.width);
        // The second scale factor passed in is 2, so the height 6 becomes 12.
        EXPECT_EQ(s[1], 2 * c.height);
        EXPECT_EQ(s[2], 0);
        EXPECT_EQ(q[0] | q[1] | q[2], 0) << "no rotation";
    }
}

TEST(QuadEffectsTest, InsetsScaleUpAndNoTextureLeftGivesZero) {
    m3g::Mesh mesh;
    mesh._incRef();
    // An inset of 1 on a 4-wide texture leaves 4 - 2 = 2 texels, so the width grows by 4/2 from 10
    // to 20.
    QuadEffects::setupQuadRegion(&mesh, 0, 0, 10 * ONE, 10 * ONE, 1, 0, 4, 4, 0);
    int s[3];
    mesh.getScalex(s);
    EXPECT_EQ(s[0], 20 * ONE);
    EXPECT_EQ(s[1], 10 * ONE);
    // An inset of 2 leaves 4 - 4 = 0 texels, where the same ratio would divide by zero.
    QuadEffects::setupQuadRegion(&mesh, 0, 0, 10 * ONE, 10 * ONE, 2, 2, 4, 4, 0);
    mesh.getScalex(s);
    EXPECT_EQ(s[0], 0);
}

}  // namespace
