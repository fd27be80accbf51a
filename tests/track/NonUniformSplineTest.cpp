// The track spline: building, the segment walk, evaluation, trackers and the world-to-spline search.
#include "track/NonUniformSpline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/MathExt.h"
#include "runtime/lang/String.h"

namespace {

// Coordinates, distances and unit vectors are 16.16 fixed point, so a tolerance of 64 in the tests
// below is about a thousandth of a unit.
constexpr int ONE = 0x10000;
constexpr double PI = 3.14159265358979323846;

// Rounds to the nearest step, so 5.5 becomes 360448. The value must stay below 32768 in size, or
// it does not fit the int.
int fixed(double v) {
    return static_cast<int>(std::lround(v * ONE));
}

// The section has a default so that single-section chains can be written as three coordinates.
struct Node {
    double x, y, z;
    int section = 0;
};

// A spline through the nodes, built.
void fill(NonUniformSpline& spline, const std::vector<Node>& nodes, bool closed) {
    // A failed ASSERT in a helper leaves only the helper: the spline then stays unbuilt while the
    // calling test carries on. It also requires the helper to return void.
    for (const Node& n : nodes)
        ASSERT_TRUE(spline.addNode(fixed(n.x), fixed(n.y), fixed(n.z), 0, 0, 0, n.section));
    spline.buildSpline(closed);
}

// Collinear nodes give totals that can be checked by hand: 20 units open, and 40 closed, since the
// way back adds another 20.
std::vector<Node> straightChain() {
    return {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}};
}

// A loop of the given radius, with hills, in `sections` sections of equal node counts.
std::vector<Node> loop(double radius, int count, int sections) {
    std::vector<Node> nodes;
    for (int i = 0; i < count; ++i) {
        // The angle stops one step short of a full turn, so the last node does not fall on the
        // first and the closing segment is like the others. The height runs through two whole
        // waves per lap and so meets itself at the seam.
        double a = 2 * PI * i / count;
        nodes.push_back(
            {radius * std::cos(a), 2 * std::sin(2 * a), radius * std::sin(a), i * sections / count});
    }
    return nodes;
}

// A straight line from x0 to x1 (z = 0.3 x) with nodes 5 units apart along x, `perSection` nodes
// to a section.
std::vector<Node> straight(int x0, int x1, int perSection) {
    std::vector<Node> nodes;
    // x1 itself gets a node when it is a multiple of 5 away from x0. From -500 to 500 that makes
    // 201 nodes; with 60 to a section, sections 0 to 2 are full and section 3 holds the last 21.
    for (int i = 0; x0 + 5 * i <= x1; ++i)
        nodes.push_back({x0 + 5.0 * i, 0, 0.3 * (x0 + 5 * i), i / perSection});
    return nodes;
}

// An open S-bend heading along +z, nodes about 4 units apart.
std::vector<Node> sBend() {
    std::vector<Node> nodes;
    // The sine's argument reaches 6 radians, almost a whole period, so the line bends both ways
    // while climbing to 12 units.
    for (int i = 0; i < 25; ++i) nodes.push_back({10 * std::sin(i * 0.25), 0.5 * i, 4.0 * i});
    return nodes;
}

// Copies the elements out, so that EXPECT_EQ compares and prints them, and so that a result
// survives the next call that writes into the same array.
std::vector<int> row(const midp::array<int>& a) {
    return std::vector<int>(a.elements(), a.elements() + a.length);
}

// The cubic Hermite curve in double precision through the spline's own nodes, unit node tangents
// and segment lengths, at the chord fraction taken with the segment's 16.16 inverse length (the
// parametrisation itself is checked on straight chains).
void hermiteReference(NonUniformSpline& spline, int distance, double* position, double* tangent) {
    int n = spline.getNodeCount();
    int b = spline.getNodeAtDistance(distance);
    // Only the closing segment of a closed spline starts at the last node, and it ends at node 0.
    int next = b + 1 == n ? 0 : b + 1;
    double length = spline.getSegmentLength(b) / double(ONE);
    // The floor copies the loss of the integer inverse. A 10-unit segment has length 655360 and
    // inverse 6553.6, cut to 6553, so t ends near 0.99991. With the exact inverse the reference
    // would end about 60 steps further on, well outside the tolerance of 8.
    double inverse = std::floor(double(ONE) * ONE / spline.getSegmentLength(b));
    // The product is taken in double and cannot overflow. Nothing wraps the distance here, so the
    // caller must pass one between 0 and the total.
    double t = (distance - spline.getDistanceAtNode(b)) * inverse / ONE / ONE;
    midp::array<int> p0(3), p1(3), u0(3), u1(3);
    spline.getNodePosition(b, p0);
    spline.getNodePosition(next, p1);
    spline.getNodeTangent(b, u0);
    spline.getNodeTangent(next, u1);
    for (int c = 0; c < 3; ++c) {
        double a0 = p0[c] / double(ONE), a1 = p1[c] / double(ONE);
        // The node tangents are unit vectors per unit of distance, while the curve needs slopes
        // per unit of t. As t covers the whole segment in one unit, each is scaled by the
        // segment's length.
        double m0 = u0[c] / double(ONE) * length, m1 = u1[c] / double(ONE) * length;
        // The weights decide the ends: at t = 0 only h00 is 1 and the rest are 0, giving the start
        // node; at t = 1 only h01 is 1, giving the end node.
        double h00 = 2 * t * t * t - 3 * t * t + 1, h10 = t * t * t - 2 * t * t + t;
        double h01 = -2 * t * t * t + 3 * t * t, h11 = t * t * t - t * t;
        position[c] = h00 * a0 + h10 * m0 + h01 * a1 + h11 * m1;
        // This is the derivative by t and is not normalised, so its size follows the segment's
        // length. The spline's tangent is compared in that same form.
        tangent[c] = (6 * t * t - 6 * t) * a0 + (3 * t * t - 4 * t + 1) * m0 + (-6 * t * t + 6 * t) * a1 +
                     (3 * t * t - 2 * t) * m1;
    }
}

TEST(NonUniformSplineTest, CurvedSplinesFollowTheHermiteCurve) {
    const struct {
        const char* name;
        std::vector<Node> nodes;
        bool closed;
    } cases[] = {{"open S-bend", sBend(), false}, {"closed hilly loop", loop(20, 32, 4), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NonUniformSpline spline;
        fill(spline, c.nodes, c.closed);
        // The one-element array goes in as the fourth argument, too short for a vector; the 7 put
        // into it must still be there after all the evaluations.
        midp::array<int> position(3), tangent(3), spare(1);
        spare[0] = 7;
        int total = spline.getMaxDistance();
        for (int i = 0; i <= 400; ++i) {
            // Widened before multiplying: the loop's total is over 8 million steps, and 400 times
            // that passes the range of an int. The last round lands exactly on the total.
            int d = static_cast<int>(static_cast<long long>(total) * i / 400);
            double p[3], t[3];
            hermiteReference(spline, d, p, t);
            ASSERT_EQ(spline.getPositionAndTangent(d, position, tangent, spare), spline.getNodeAtDistance(d));
            for (int k = 0; k < 3; ++k) {
                ASSERT_NEAR(position[k], p[k] * ONE, 8) << "distance " << d << " component " << k;
                ASSERT_NEAR(tangent[k], t[k] * ONE, 12) << "distance " << d << " component " << k;
            }
        }
        EXPECT_EQ(spare[0], 7);
        // The curve leaves each node from the node itself (a distance at a node's own distance
        // still belongs to the segment before it).
        midp::array<int> node(3);
        // The last node is left out because an open spline has no segment after it: one step past
        // its distance already belongs to the next lap.
        for (int n = 0; n + 1 < spline.getNodeCount(); ++n) {
            spline.getPositionAndTangent(spline.getDistanceAtNode(n) + 1, position, tangent, spare);
            spline.getNodePosition(n, node);
            EXPECT_EQ(row(position), row(node)) << "node " << n;
        }
    }
}

TEST(NonUniformSplineTest, StraightChainOpenAndClosed) {
    NonUniformSpline open;
    fill(open, straightChain(), false);
    // The default-made array is passed for outputs the test does not want.
    midp::array<int> tangent(3), position(3), none;
    // Fsqrt is good to a few parts in 100000.
    EXPECT_NEAR(open.getMaxDistance(), 20 * ONE, 64);
    for (int n = 0; n < 3; ++n) {
        open.getNodeTangent(n, tangent);
        EXPECT_EQ(row(tangent), (std::vector<int>{ONE, 0, 0})) << "node " << n;
    }
    // Segments are numbered by their start node, so number 2 exists only once the spline is
    // closed.
    EXPECT_EQ(open.getSegmentLength(2), 0);
    // The end's parameter is the product of the length and its truncated inverse: just below 1.0.
    open.getPositionAndTangent(open.getMaxDistance(), position, none, none);
    EXPECT_NEAR(position[0], 20 * ONE, 64);

    NonUniformSpline closed;
    fill(closed, straightChain(), true);
    EXPECT_NEAR(closed.getMaxDistance(), 40 * ONE, 128);
    // At both ends the road turns back on itself: the directions cancel to the zero vector, whose
    // normalised form is (0, 0, 1).
    for (int n : {0, 2}) {
        closed.getNodeTangent(n, tangent);
        EXPECT_EQ(row(tangent), (std::vector<int>{0, 0, ONE})) << "node " << n;
    }
    // Node 1 has its neighbours in line on both sides, so closing the chain leaves its direction
    // alone.
    closed.getNodeTangent(1, tangent);
    EXPECT_EQ(row(tangent), (std::vector<int>{ONE, 0, 0}));
}

TEST(NonUniformSplineTest, SegmentWalk) {
    NonUniformSpline open;
    fill(open, straightChain(), false);
    NonUniformSpline closed;
    fill(closed, straightChain(), true);
    // Both share nodes 0..2 at 0, ~10 and ~20; the closed one adds the 20-unit closing segment.
    int end1 = open.getDistanceAtNode(1);
    // The ends are read from the spline instead of being written as 10 or 20 units, because the
    // measured lengths are slightly off and the cases below test to a single step.
    int openTotal = open.getMaxDistance();
    int closedTotal = closed.getMaxDistance();
    // A boundary belongs to the segment before it, so three whole laps end in the last segment and
    // not at node 0. Negative distances are not wrapped: -1.0 on the open chain answers node 0,
    // where wrapping would give about 19 units and node 1.
    const struct {
        const char* name;
        NonUniformSpline* spline;
        int distance;
        int node;
    } cases[] = {
        {"open 0", &open, 0, 0},
        {"open -1.0", &open, -ONE, 0},
        {"open first segment's end", &open, end1, 0},
        {"open just past it", &open, end1 + 1, 1},
        {"open total", &open, openTotal, 1},
        {"open total + 1 (next lap)", &open, openTotal + 1, 0},
        {"open three laps", &open, 3 * openTotal, 1},
        {"closed last node", &closed, closed.getDistanceAtNode(2), 1},
        {"closed into the closing segment", &closed, closed.getDistanceAtNode(2) + 1, 2},
        {"closed total", &closed, closedTotal, 2},
        {"closed second lap", &closed, closedTotal + end1 + 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.spline->getNodeAtDistance(c.distance), c.node);
    }
}

TEST(NonUniformSplineTest, DistancesBeyondTheTotalEvaluateWholeLapsBack) {
    NonUniformSpline spline;
    fill(spline, loop(20, 32, 1), true);
    midp::array<int> position(3), tangent(3), none;
    int total = spline.getMaxDistance();
    // The total is among the distances because three laps must come down to the total itself, the
    // end of the last segment, and not to 0.
    for (int d : {1, total / 3, total}) {
        spline.getPositionAndTangent(d, position, tangent, none);
        std::vector<int> p = row(position), t = row(tangent);
        spline.getPositionAndTangent(d + 2 * total, position, tangent, none);
        EXPECT_EQ(row(position), p) << d;
        EXPECT_EQ(row(tangent), t) << d;
    }
}

TEST(NonUniformSplineTest, DegenerateSplinesAnswerNodeZero) {
    const struct {
        const char* name;
        std::vector<Node> nodes;
        bool closed;
    } cases[] = {
        {"empty", {}, true},
        {"one node", {{3, 4, 5}}, true},
        {"two nodes at one place", {{3, 4, 5}, {3, 4, 5}}, false},
        {"closed onto itself", {{3, 4, 5}, {3, 4, 5}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NonUniformSpline spline;
        fill(spline, c.nodes, c.closed);
        EXPECT_EQ(spline.getMaxDistance(), 0);
        midp::array<int> position(3), tangent(3), none, result(2);
        // With a total of 0 there is no lap to wrap by, so distances on either side of it must
        // still give node 0.
        for (int d : {0, 1, ONE, -ONE}) {
            EXPECT_EQ(spline.getNodeAtDistance(d), 0);
            EXPECT_EQ(spline.getPositionAndTangent(d, position, tangent, none), 0);
            std::vector<int> node0 =
                c.nodes.empty() ? std::vector<int>{0, 0, 0} : std::vector<int>{fixed(3), fixed(4), fixed(5)};
            EXPECT_EQ(row(position), node0);
            EXPECT_EQ(row(tangent), (std::vector<int>{0, 0, 0}));
        }
        // With no length to search, the distance found must be 0. The lateral offset in result[0]
        // is left unchecked.
        spline.coordWorldToSpline(result, ONE, ONE, 0);
        EXPECT_EQ(result[1], 0);
    }
}

TEST(NonUniformSplineTest, ZeroLengthSegmentEvaluatesToItsStartNode) {
    NonUniformSpline spline;
    // Nodes 1 and 2 share a place and therefore a distance, so segment 1 covers no distance at all
    // and one step beyond it the walk is already at node 2.
    fill(spline, {{0, 0, 0}, {0, 0, 5}, {0, 0, 5}, {0, 0, 10}}, false);
    midp::array<int> position(3), tangent(3), none;
    // Node 1 ends segment 0 and the walk moves on only past it, so look just beyond.
    int d = spline.getDistanceAtNode(1) + 1;
    EXPECT_EQ(spline.getNodeAtDistance(spline.getDistanceAtNode(1)), 0);
    EXPECT_EQ(spline.getPositionAndTangent(d, position, tangent, none), 2);
    EXPECT_NEAR(position[2], fixed(5), 2);
}

TEST(NonUniformSplineTest, LongSegmentsMeasureTheirTrueLength) {
    // The first three pairs are too long for a 16.16 square: 400 units squared is 160000, while
    // the format ends below 32768. The last two fit.
    const struct {
        Node from, to;
    } cases[] = {
        {{0, 0, 0}, {400, 0, 0}}, {{-200, 10, -200}, {200, -10, 200}}, {{512, 0, -512}, {-100, 50, 300}},
        {{0, 0, 0}, {0, 180, 0}}, {{3, 1, 2}, {-1, 2, 5.5}},
    };
    for (const auto& c : cases) {
        NonUniformSpline spline;
        fill(spline, {c.from, c.to}, false);
        double expected =
            std::sqrt((c.to.x - c.from.x) * (c.to.x - c.from.x) + (c.to.y - c.from.y) * (c.to.y - c.from.y) +
                      (c.to.z - c.from.z) * (c.to.z - c.from.z));
        // Fsqrt's own precision: about 1.5e-4 of the value.
        EXPECT_NEAR(spline.getSegmentLength(0) / double(ONE), expected, expected * 2e-4) << expected;
        EXPECT_EQ(spline.getMaxDistance(), spline.getSegmentLength(0));
        // Where the 32-bit square does not overflow, the length is the square root of it.
        if (expected < 181) {
            // 181 squared is 32761, just within the format. Equality is exact here, so short
            // segments must give the very same value as the plain 32-bit calculation, not merely a
            // close one.
            EXPECT_EQ(spline.getSegmentLength(0),
                      MathExt::Fsqrt(MathExt::Fmag3Sqr(fixed(c.to.x - c.from.x), fixed(c.to.y - c.from.y),
                                                       fixed(c.to.z - c.from.z))));
        }
    }
}

TEST(NonUniformSplineTest, BuildingAgainStartsFromTheOpenChain) {
    NonUniformSpline spline;
    fill(spline, loop(20, 16, 1), true);
    int closedTotal = spline.getMaxDistance();
    // Node 15 is the last of 16, so its segment is the closing one.
    int closing = spline.getSegmentLength(15);
    EXPECT_GT(closing, 0);
    // A second closed build must not count the closing segment twice, and an open build after it
    // must take that segment off again.
    spline.buildSpline(true);
    EXPECT_EQ(spline.getMaxDistance(), closedTotal);
    spline.buildSpline(false);
    EXPECT_EQ(spline.getMaxDistance(), closedTotal - closing);
    EXPECT_EQ(spline.getSegmentLength(15), 0);
    EXPECT_EQ(spline.getMaxDistance(), spline.getDistanceAtNode(15));
    spline.buildSpline(true);
    EXPECT_EQ(spline.getMaxDistance(), closedTotal);
}

TEST(NonUniformSplineTest, AddNodeRefusesNodesPastItsCapacity) {
    NonUniformSpline spline;
    for (int i = 0; i < NonUniformSpline::MAX_NODES; ++i)
        ASSERT_TRUE(spline.addNode(0, 0, i * ONE, 0, 0, 0, 0));
    int total = spline.getMaxDistance();
    // The refused node is placed far away, so that any length it added would show in the total.
    EXPECT_FALSE(spline.addNode(0, 0, 9999 * ONE, 0, 0, 0, 0));
    EXPECT_EQ(spline.getNodeCount(), NonUniformSpline::MAX_NODES);
    EXPECT_EQ(spline.getMaxDistance(), total);
}

TEST(NonUniformSplineTest, NodeDataAndSections) {
    NonUniformSpline spline;
    // Corner ratings and sections keep 8 bits, flags 16, each sign-extended.
    spline.addNode(0, 0, 0, -3, 0x18001, 0x12345678, 0);
    // 0x1FF keeps its low byte 0xFF, which reads back as -1, and section 0x101 keeps 1.
    spline.addNode(0, 0, fixed(4), 0x1FF, 1, 2, 0x101);
    spline.addNode(0, 0, fixed(8), 2, 0, 0, 2);
    spline.addNode(0, 0, fixed(12), 2, 0, 0, 2);
    spline.buildSpline(true);
    EXPECT_EQ(spline.getNodeCornerRating(0), -3);
    EXPECT_EQ(spline.getNodeCornerRating(1), -1);
    // 0x18001 loses its top bit to become 0x8001, which is -32767 as a signed 16-bit value.
    EXPECT_EQ(spline.getNodeFlags(0), -32767);
    EXPECT_EQ(spline.getNodeLightingFlags(0), 0x12345678);
    EXPECT_EQ(spline.getSectionAtNode(1), 1);
    EXPECT_EQ(spline.getNumSections(), 3);
    EXPECT_EQ(spline.getDistanceAtSection(2), spline.getDistanceAtNode(2));
    // An absent section answers 0, which is also where section 0 starts, so the result alone does
    // not tell the two apart.
    EXPECT_EQ(spline.getDistanceAtSection(5), 0);
    EXPECT_EQ(spline.getDistanceOfSection(0), spline.getSegmentLength(0));
    // Section 2 holds the segment 2 -> 3 and the closing one.
    EXPECT_EQ(spline.getDistanceOfSection(2), spline.getSegmentLength(2) + spline.getSegmentLength(3));
    EXPECT_EQ(NonUniformSpline().getNumSections(), 0);
}

TEST(NonUniformSplineTest, WrappingAndRelativeDistances) {
    NonUniformSpline spline;
    fill(spline, {{0, 0, 0}, {0, 0, 100}}, false);
    int total = spline.getMaxDistance();
    // A distance equal to the total stays as it is, and one call takes off a single lap at most:
    // two and a half laps become one and a half.
    const struct {
        int in, out;
    } wraps[] = {
        {total, total}, {-total, 0}, {total * 5 / 2, total * 3 / 2}, {-total / 2, total / 2}, {7, 7}};
    for (const auto& w : wraps) EXPECT_EQ(spline.normaliseDistance(w.in), w.out) << w.in;

    int a = spline.startTracking();
    int b = spline.startTracking();
    spline.setTrackingDistance(a, total / 10);
    spline.setTrackingDistance(b, total * 9 / 10);
    // With a total of 100, a stands at 10 and b at 90. The 80 ahead is more than half a lap, so b
    // counts as 20 behind a: 90 - 10 - 100 = -20. Swapping the trackers flips the sign.
    EXPECT_EQ(spline.getTrackingRelativeDistance(a, b), total * 9 / 10 - total / 10 - total);
    EXPECT_EQ(spline.getTrackingRelativeDistance(b, a), total - (total * 9 / 10 - total / 10));
    // Now b is only a fifth of a lap ahead, so the plain difference stands.
    spline.setTrackingDistance(b, total * 3 / 10);
    EXPECT_EQ(spline.getTrackingRelativeDistance(a, b), total * 3 / 10 - total / 10);
}

TEST(NonUniformSplineTest, TrackersEvaluateOncePerChangeOfDistance) {
    NonUniformSpline spline;
    fill(spline, loop(20, 32, 1), true);
    int total = spline.getMaxDistance();
    int t = spline.startTracking();
    midp::array<int> position(3), tangent(3), none;
    long long before = spline.getEvaluationCount();
    // Twelve reads through all four getters: whichever comes first may evaluate, and the others
    // must share its result.
    const auto readAll = [&] {
        for (int i = 0; i < 3; ++i) {
            spline.getTrackingPosition(t);
            spline.getTrackingTangent(t);
            spline.getTrackingBiNormal(t);
            spline.getTrackingNode(t);
        }
    };
    // A new tracker is stale at distance 0.
    readAll();
    EXPECT_EQ(spline.getEvaluationCount(), before + 1);
    // Setting the distance a tracker already has must not make it stale.
    EXPECT_EQ(spline.setTrackingDistance(t, 0), 0);
    readAll();
    EXPECT_EQ(spline.getEvaluationCount(), before + 1);

    int d = total / 3;
    EXPECT_EQ(spline.setTrackingDistance(t, total + d), d);
    EXPECT_EQ(spline.getTrackingDistance(t), d);
    EXPECT_EQ(spline.getEvaluationCount(), before + 1);  // nothing until read
    readAll();
    EXPECT_EQ(spline.getEvaluationCount(), before + 2);
    // A direct evaluation at the same distance serves as the reference for the tracker's stored
    // results.
    int node = spline.getPositionAndTangent(d, position, tangent, none);
    EXPECT_EQ(row(spline.getTrackingPosition(t)), row(position));
    EXPECT_EQ(row(spline.getTrackingTangent(t)), row(tangent));
    EXPECT_EQ(spline.getTrackingNode(t), node);
    EXPECT_EQ(row(spline.getTrackingBiNormal(t)), (std::vector<int>{0, 0, 0}));

    // The count is taken afresh, since the direct evaluation above may have moved it.
    long long evaluated = spline.getEvaluationCount();
    EXPECT_EQ(spline.updateTracking(t, 0), d);
    EXPECT_EQ(spline.updateTracking(t, total), d);  // a whole lap lands where it was
    readAll();
    EXPECT_EQ(spline.getEvaluationCount(), evaluated);
    EXPECT_EQ(spline.updateTracking(t, ONE), d + ONE);
    readAll();
    EXPECT_EQ(spline.getEvaluationCount(), evaluated + 1);
}

// GoogleTest runs suites whose names end in DeathTest before the others, which keeps the child
// process of the death check away from threads other tests may start.
TEST(NonUniformSplineDeathTest, MoreTrackersThanRoadObjectSlotsStopTheProgram) {
    NonUniformSpline spline;
    for (int i = 0; i < NonUniformSpline::MAX_TRACKING; ++i) ASSERT_EQ(spline.startTracking(), i);
    // The call runs in a child process, so the test program survives; the text must match what the
    // child writes to stderr.
    EXPECT_DEATH(spline.startTracking(), "more than 40 trackers");
}

// A point at the given distance and lateral offset (positive to the right of the direction of
// travel) from the spline.
void pointAt(NonUniformSpline& spline, int distance, double offset, int* x, int* z) {
    midp::array<int> position(3), tangent(3), none;
    spline.getPositionAndTangent(distance, position, tangent, none);
    // Only the ground components count, so the offset is level even on a slope, and the tangent
    // must not be vertical. Travelling along +z, an offset of 1 moves the point to x - 1.
    double length = std::hypot(tangent[0], tangent[2]);
    *x = position[0] + static_cast<int>(std::lround(-tangent[2] / length * offset * ONE));
    *z = position[2] + static_cast<int>(std::lround(tangent[0] / length * offset * ONE));
}

TEST(NonUniformSplineTest, WorldPointsRoundTripThroughTheSpline) {
    const struct {
        const char* name;
        std::vector<Node> nodes;
        bool closed;
    } cases[] = {
        // A quarter of this loop, and a section of the straight, span more than 256 units: their
        // squared distances pass 32 bits.
        {"large loop", loop(200, 128, 4), true},
        {"long straight", straight(-500, 500, 60), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NonUniformSpline spline;
        fill(spline, c.nodes, c.closed);
        int total = spline.getMaxDistance();
        midp::array<int> result(2);
        for (int i = 1; i < 40; ++i) {
            // The ends of the spline are left out, where distance 0 and the total could both be
            // right on the loop. The product needs 64 bits at this length.
            int d = static_cast<int>(static_cast<long long>(total) * i / 40);
            // The search is told which section to look in, so it must be the one holding the
            // segment the point was made from.
            int section = spline.getSectionAtNode(spline.getNodeAtDistance(d));
            for (double offset : {0.0, 1.37, -1.37, -2.07}) {
                int x, z;
                pointAt(spline, d, offset, &x, &z);
                spline.coordWorldToSpline(result, x, z, section);
                // result[1] is the distance along the spline and result[0] the lateral offset,
                // whose sign must match the side chosen in pointAt.
                ASSERT_NEAR(result[1], d, 0.02 * ONE) << "distance " << d << " offset " << offset;
                ASSERT_NEAR(result[0], offset * ONE, 0.01 * ONE) << "distance " << d << " offset " << offset;
            }
        }
    }
}

TEST(NonUniformSplineTest, ClassDescriptorNamesTheSpline) {
    NonUniformSpline spline;
    midp::Class* descriptor = spline.getClass();
    // The test holds its own reference to the descriptor, and to the name below, while it uses
    // them; each INCREF is paired with a DECREF at the end.
    midp::INCREF(descriptor);
    midp::String* name = descriptor->getName();
    midp::INCREF(name);
    EXPECT_TRUE(name->equals("NonUniformSpline"));
    // The descriptor can name the class but does not create objects of it.
    EXPECT_EQ(descriptor->newInstance(), nullptr);
    midp::DECREF(name);
    midp::DECREF(descriptor);
}

}  // namespace
