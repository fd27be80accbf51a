// Collision polygons: the overlap test in both forms with its edge list, and the point test.
#include "track/TrackCollisionPolygon.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int ONE = 0x10000;

struct Point {
    double x;
    double z;
};

// A polygon from ground points given clockwise (x right, z up), at height y: the tests put the
// two polygons of a pair at heights far apart, so reading y in place of z shows.
TrackCollisionPolygon polygon(const std::vector<Point>& points, double y) {
    TrackCollisionPolygon result(static_cast<int>(points.size()));
    for (size_t i = 0; i < points.size(); ++i) {
        result.set(static_cast<int>(i), static_cast<int>(points[i].x * ONE), static_cast<int>(y * ONE),
                   static_cast<int>(points[i].z * ONE));
    }
    return result;
}

std::vector<Point> square(double x, double z, double size) {
    return {{x, z}, {x, z + size}, {x + size, z + size}, {x + size, z}};
}

// A square turned by 45 degrees about its centre.
std::vector<Point> diamond(double x, double z, double radius) {
    return {{x - radius, z}, {x, z + radius}, {x + radius, z}, {x, z - radius}};
}

midp::array<signed char> edgeList(int length) {
    midp::array<signed char> list(length);
    for (int i = 0; i < length; ++i) list[i] = -1;
    return list;
}

std::vector<int> toVector(const midp::array<signed char>& list) {
    return std::vector<int>(list.elements(), list.elements() + list.length);
}

struct PairCase {
    const char* name;
    std::vector<Point> a;
    std::vector<Point> b;
    bool overlap;
    std::vector<int> edges;  // the edge list of a, room for n + 1, filled with -1 first
};

TEST(TrackCollisionPolygonTest, PairsOverlapBothWaysAndListTheEdgesOfTheFirstThatTheSecondStraddles) {
    const PairCase cases[] = {
        {"disjoint", square(0, 0, 1), square(3, 0, 1), false, {-1, -1, -1, -1, -1}},
        {"corner overlap", square(0, 0, 2), square(1, 1, 2), true, {1, 2, -1, -1, -1}},
        {"nested small in large", square(0, 0, 4), square(1, 1, 1), true, {-1, -1, -1, -1, -1}},
        {"nested large around small", square(1, 1, 1), square(0, 0, 4), true, {3, 0, 1, 2, -1}},
        {"shared edge", square(0, 0, 1), square(1, 0, 1), false, {-1, -1, -1, -1, -1}},
        {"shared corner", square(0, 0, 1), square(1, 1, 1), false, {-1, -1, -1, -1, -1}},
        // No edge of the square separates them; an edge of the rotated one does.
        {"rotated apart", square(0, 0, 1), diamond(1.6, 1.6, 1.0), false, {1, 2, -1, -1, -1}},
        {"rotated overlap", square(0, 0, 1), diamond(1.4, 1.4, 1.0), true, {1, 2, -1, -1, -1}},
        {"triangle across", {{0, 0}, {0, 2}, {2, 0}}, square(-1, 0.5, 4), true, {0, 1, -1, -1}},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.name);
        TrackCollisionPolygon a = polygon(c.a, -50);
        TrackCollisionPolygon b = polygon(c.b, 50);
        midp::array<signed char> edges = edgeList(static_cast<int>(c.a.size()) + 1);
        EXPECT_EQ(TrackCollisionPolygon::testIntersection(&a, &b, edges), c.overlap);
        EXPECT_EQ(TrackCollisionPolygon::testIntersection(&a, &b), c.overlap);
        EXPECT_EQ(TrackCollisionPolygon::testIntersection(&b, &a), c.overlap);
        EXPECT_EQ(toVector(edges), c.edges);
    }
}

TEST(TrackCollisionPolygonTest, ShortEdgeListsHoldWhatFitsWithItsEndMarker) {
    // The large square straddles all four edges of the small one: 3, 0, 1, 2.
    TrackCollisionPolygon a = polygon(square(1, 1, 1), 0);
    TrackCollisionPolygon b = polygon(square(0, 0, 4), 0);
    const struct {
        int length;
        std::vector<int> edges;
    } cases[] = {
        {0, {}}, {1, {7}}, {2, {3, -1}}, {3, {3, 0, -1}}, {4, {3, 0, 1, -1}}, {6, {3, 0, 1, 2, -1, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        // Exactly the given length, so that a write past it is caught by the address checker.
        midp::array<signed char> edges(c.length);
        for (int i = 0; i < c.length; ++i) edges[i] = 7;
        EXPECT_TRUE(TrackCollisionPolygon::testIntersection(&a, &b, edges));
        EXPECT_EQ(toVector(edges), c.edges);
    }
}

TEST(TrackCollisionPolygonTest, PointsOnTheOutlineAreWithin) {
    TrackCollisionPolygon sq = polygon(square(0, 0, 2), 9);
    const struct {
        double x, z;
        bool within;
    } cases[] = {
        {1, 1, true},     {0, 1, true},      {2, 2, true},     {1, 0, true},  {-0.01, 1, false},
        {2.01, 1, false}, {1, -0.01, false}, {1, 2.01, false}, {9, 9, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.z);
        EXPECT_EQ(sq.isPointWithin(static_cast<int>(c.x * ONE), static_cast<int>(c.z * ONE)), c.within);
    }
    TrackCollisionPolygon segment = polygon({{0, 0}, {1, 1}}, 0);
    EXPECT_FALSE(segment.isPointWithin(0, 0));
}

TEST(TrackCollisionPolygonTest, VerticesStoreAndReadBack) {
    TrackCollisionPolygon p(3);
    EXPECT_EQ(&p.set(0, 1, 2, 3), &p);
    p.set(1, 4, 6);
    midp::array<int> xyz(3);
    xyz[0] = 7;
    xyz[1] = 8;
    xyz[2] = 9;
    p.set(2, xyz);
    midp::array<int> out3(3);
    midp::array<int> out2(2);
    p.getVertex3D(1, out3);
    p.getVertex2D(2, out2);
    EXPECT_EQ((std::vector<int>{out3[0], out3[1], out3[2]}), (std::vector<int>{4, 0, 6}));
    EXPECT_EQ((std::vector<int>{out2[0], out2[1]}), (std::vector<int>{7, 9}));
    EXPECT_EQ(p.getVertexX(0) + p.getVertexY(0) + p.getVertexZ(0), 6);
    EXPECT_EQ(p.getVertices()[2][1], 8);
    EXPECT_EQ(p.getVertexCount(), 3);
    // The count is a signed byte.
    EXPECT_EQ(TrackCollisionPolygon(130).getVertexCount(), -126);
}

}  // namespace
