// The track spline: building, the segment walk, evaluation, trackers and the world-to-spline search.
#include "track/NonUniformSpline.h"

#include <gtest/gtest.h>

namespace {

constexpr int ONE = 0x10000;

TEST(NonUniformSplineTest, StraightOpenSplineMeasuresAndEvaluatesItsChain) {
    NonUniformSpline spline;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(spline.addNode(10 * i * ONE, 0, 0, 0, 0, 0, 0));
    spline.buildSpline(false);
    EXPECT_NEAR(spline.getMaxDistance(), 20 * ONE, 64);
    EXPECT_EQ(spline.getNodeAtDistance(10 * ONE), 0);
    midp::array<int> position(3);
    midp::array<int> none;
    EXPECT_EQ(spline.getPositionAndTangent(5 * ONE, position, none, none), 0);
    EXPECT_NEAR(position[0], 5 * ONE, 64);
}

}  // namespace
