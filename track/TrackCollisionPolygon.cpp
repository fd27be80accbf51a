// Collision polygons: vertex storage and the separating-axis overlap and point tests.
#include "track/TrackCollisionPolygon.h"

#include <cstdint>

#include "framework/MathExt.h"

// Keeps each polygon as 3D vertices plus a ground-plane (x, z) copy, and tests overlap and
// containment on the copy alone. Two polygons are apart when an edge line of either has the whole
// other polygon on its positive side; a point is outside when it lies on the positive side of an
// edge. Both tests need convex polygons whose vertices wind so that the edge normals point
// outwards.
TrackCollisionPolygon::TrackCollisionPolygon(int n)
    : m_vertices(midp::array2D<int>(n, 3)), m_ground(midp::array2D<int>(n, 2)) {}

TrackCollisionPolygon& TrackCollisionPolygon::set(int index, int x, int y, int z) {
    midp::array<int>& vertex = m_vertices[index];
    vertex[0] = x;
    vertex[1] = y;
    vertex[2] = z;
    // Both copies are written together, because the tests never look at the 3D vertices.
    m_ground[index][0] = x;
    m_ground[index][1] = z;
    return *this;
}

void TrackCollisionPolygon::set(int index, int x, int z) {
    set(index, x, 0, z);
}

void TrackCollisionPolygon::set(int index, const midp::array<int>& xyz) {
    set(index, xyz[0], xyz[1], xyz[2]);
}

void TrackCollisionPolygon::getVertex3D(int index, midp::array<int>& out) const {
    for (int c = 0; c < 3; ++c) out[c] = m_vertices[index][c];
}

void TrackCollisionPolygon::getVertex2D(int index, midp::array<int>& out) const {
    out[0] = m_vertices[index][0];
    out[1] = m_vertices[index][2];
}

void TrackCollisionPolygon::edgeLine(int q, int* normal, int* point) const {
    // Edge q ends at vertex q and starts at the one before, so edge 0 starts at the last vertex
    // and closes the outline.
    int p = q == 0 ? m_ground.length - 1 : q - 1;
    const midp::array<int>& from = m_ground[p];
    const midp::array<int>& to = m_ground[q];
    // Differences wrap to 32 bits as the line test's own do.
    int d[2] = {static_cast<int>(static_cast<int64_t>(to[0]) - from[0]),
                static_cast<int>(static_cast<int64_t>(to[1]) - from[1])};
    MathExt::getLineNormal2DCW(d, normal);
    point[0] = to[0];
    point[1] = to[1];
}

bool TrackCollisionPolygon::separatedByEdgeOf(const TrackCollisionPolygon* edges,
                                              const TrackCollisionPolygon* points,
                                              midp::array<signed char>* crossed) {
    int n = edges->m_ground.length;
    int written = 0;
    // Edges in the order (n-1 -> 0), (0 -> 1), ..., (n-2 -> n-1).
    for (int q = 0; q < n; ++q) {
        int normal[2];
        int point[2];
        edges->edgeLine(q, normal, point);
        signed char side = MathExt::classifyPointsWRTLine(points->m_ground, normal, point);
        if (side == MathExt::CLASSIFY_POSITIVE_SIDE) return true;
        // The list holds the start vertex of each crossed edge and ends with -1. The room check
        // keeps a place for that end mark, so a length of 4 records at most three edges; with no
        // crossing the array is left untouched.
        if (side == MathExt::CLASSIFY_INTERSECTION && crossed && written + 1 < crossed->length) {
            (*crossed)[written] = static_cast<signed char>(q == 0 ? n - 1 : q - 1);
            (*crossed)[written + 1] = -1;
            ++written;
        }
    }
    return false;
}

bool TrackCollisionPolygon::testIntersection(const TrackCollisionPolygon* a, const TrackCollisionPolygon* b,
                                             midp::array<signed char>& crossedEdges) {
    // Only a's edges are recorded, and b's edges can still separate the two afterwards, so the
    // list counts only when the result is true.
    if (separatedByEdgeOf(a, b, &crossedEdges)) return false;
    return !separatedByEdgeOf(b, a, nullptr);
}

bool TrackCollisionPolygon::testIntersection(const TrackCollisionPolygon* a, const TrackCollisionPolygon* b) {
    return !separatedByEdgeOf(a, b, nullptr) && !separatedByEdgeOf(b, a, nullptr);
}

bool TrackCollisionPolygon::isPointWithin(int x, int z) const {
    int n = m_ground.length;
    // Fewer than three vertices enclose nothing, and with none the loop would reject no point and
    // answer true.
    if (n < 3) return false;
    for (int q = 0; q < n; ++q) {
        int normal[2];
        int point[2];
        edgeLine(q, normal, point);
        // Only a strictly positive side rejects, so a point on an edge counts as within.
        if (MathExt::classifyPointWRTLine(x, z, normal, point) > 0) return false;
    }
    return true;
}
