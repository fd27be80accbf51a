#pragma once

#include "runtime/util/array.h"

// A convex polygon on the ground plane: the collision outline of a road object. Vertices are
// stored as (x, y, z), 16.16 each; every test works on (x, z) and ignores y.
//
// The vertices run clockwise as seen with x to the right and z up, so that the clockwise normal of
// each edge (vertex i to vertex i + 1, the last joining the first) points out of the polygon.
class TrackCollisionPolygon {
public:
    // A polygon of n zeroed vertices.
    explicit TrackCollisionPolygon(int n);

    TrackCollisionPolygon& set(int index, int x, int y, int z);
    // y = 0.
    void set(int index, int x, int z);
    // From xyz[0..2].
    void set(int index, const midp::array<int>& xyz);

    // The vertex count taken as a signed 8-bit value (polygons have at most 127 vertices).
    int getVertexCount() const { return static_cast<signed char>(m_vertices.length); }
    // out[0..2] = x, y, z.
    void getVertex3D(int index, midp::array<int>& out) const;
    // out[0] = x, out[1] = z.
    void getVertex2D(int index, midp::array<int>& out) const;
    int getVertexX(int index) const { return m_vertices[index][0]; }
    int getVertexY(int index) const { return m_vertices[index][1]; }
    int getVertexZ(int index) const { return m_vertices[index][2]; }
    // The vertex rows themselves (shared, not copied); they are read only: set writes vertices.
    midp::array<midp::array<int>> getVertices() const { return m_vertices; }

    // True when a and b overlap on the ground plane (separating-axis test over the edges of both;
    // polygons that only touch do not overlap). Also lists the edges of a that b straddles, by
    // the index of each edge's first vertex and followed by -1, as far as crossedEdges holds an
    // edge and the -1 after it; an empty list collects nothing, and a list with no straddled
    // edge is left as it was.
    static bool testIntersection(const TrackCollisionPolygon* a, const TrackCollisionPolygon* b,
                                 midp::array<signed char>& crossedEdges);
    static bool testIntersection(const TrackCollisionPolygon* a, const TrackCollisionPolygon* b);

    // True when (x, z) lies inside the polygon or on its outline: on no edge's outer side. Never
    // for a polygon of fewer than three vertices, which has no inside.
    bool isPointWithin(int x, int z) const;

private:
    // True when an edge of `edges` has every vertex of `points` on its outer side (or on the edge
    // line). Straddled edges go to crossed when it is given.
    static bool separatedByEdgeOf(const TrackCollisionPolygon* edges, const TrackCollisionPolygon* points,
                                  midp::array<signed char>* crossed);
    // The outward normal and a point of the edge that ends at vertex q.
    void edgeLine(int q, int* normal, int* point) const;

    midp::array<midp::array<int>> m_vertices;  // rows (x, y, z)
    midp::array<midp::array<int>> m_ground;    // rows (x, z) that the line tests classify
};
