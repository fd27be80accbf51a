#pragma once

#include "runtime/lang/Object.h"
#include "runtime/util/array.h"

// The descriptor's name is "NonUniformSpline" (no "game." prefix); it makes no instances.
MIDP_DECLARE_CLASS_DESCRIPTOR(NonUniformSpline);

// The centre line of the race track: a chain of up to MAX_NODES nodes through which a cubic
// Hermite curve runs, parametrised by distance along the chain (the sum of the straight-line
// lengths between nodes). All coordinates, lengths and distances are 16.16 world units.
//
// The race scene fills it node by node, builds it once and then asks for positions and tangents
// at distances. Each road object holds a tracker: a slot that caches the position, tangent and
// node at its distance until the distance changes. The spline also turns a ground-plane point
// into a (lateral offset, distance) pair.
//
// All storage is allocated at construction; queries allocate nothing. One thread at a time.
class NonUniformSpline : public midp::Object {
public:
    static constexpr int MAX_NODES = 500;
    // One tracker per road-object slot of the race scene.
    static constexpr int MAX_TRACKING = 40;
    // Width (0.01) at which coordWorldToSpline stops bisecting.
    static constexpr int SEARCH_PRECISION_F = 655;

    NonUniformSpline();
    ~NonUniformSpline() override = default;
    NonUniformSpline(const NonUniformSpline&) = delete;
    NonUniformSpline& operator=(const NonUniformSpline&) = delete;

    // A new descriptor on every call.
    midp::Class* getClass() override;

    // ---- building

    // Does nothing: a spline is filled once in its life.
    void clear() {}
    // Appends a node with the data of its track section. The corner rating and section keep
    // their low 8 bits, the flags their low 16 bits. False (nothing stored) once MAX_NODES nodes
    // are held, so a loader can refuse a track that has more.
    bool addNode(int x, int y, int z, int cornerRating, int flags, int lightingFlags, int section);
    // Computes the node tangents and, when closed, the closing segment from the last node back to
    // node 0. Building again starts over from the open chain, so it may be called more than once.
    void buildSpline(bool closed);

    // ---- queries (after buildSpline)

    // Writes the curve's position (x, y, z) and derivative with respect to the segment parameter
    // (about the segment's length, not unit) into position and tangent, each only when that
    // array is not empty; `spare` is never touched. Returns the node that starts the segment
    // holding the distance. Distances beyond the total are taken whole laps back; a spline with
    // fewer than two nodes or no length answers node 0's position and a zero tangent.
    int getPositionAndTangent(int distance, midp::array<int>& position, midp::array<int>& tangent,
                              midp::array<int>& spare);
    // The node that starts the segment holding the distance: the walk from node 0 moves on while
    // the segment ends strictly before the distance, so a distance at a segment's end belongs to
    // that segment. Distances beyond the total are taken whole laps back first; 0 for a spline
    // with fewer than two nodes or no length.
    int getNodeAtDistance(int distance) const;
    // Bisects the given track section for the distance abreast of the ground-plane point (x, z):
    // result[0] = signed lateral offset (positive to the right of the direction of travel),
    // result[1] = distance.
    void coordWorldToSpline(midp::array<int>& result, int x, int z, int section);
    // Wraps a distance once: above the total, the total is taken off; then below 0, it is added.
    int normaliseDistance(int distance) const;

    // ---- trackers

    // The next tracker, zeroed and stale. More than MAX_TRACKING trackers is a programming error
    // and stops the program.
    int startTracking();
    // Stores the wrapped distance, marking the cache stale when it changes; returns it.
    int setTrackingDistance(int tracker, int distance);
    int updateTracking(int tracker, int delta);
    int getTrackingDistance(int tracker) const { return m_trackingDistances[tracker]; }
    // From tracker `from` forward to tracker `to`, folded into half the total length either way.
    int getTrackingRelativeDistance(int from, int to) const;
    // The tracker's cached rows (evaluated first when stale). The tangent is not unit length; the
    // bi-normal is always zero.
    midp::array<int>& getTrackingPosition(int tracker);
    midp::array<int>& getTrackingTangent(int tracker);
    midp::array<int>& getTrackingBiNormal(int tracker);
    int getTrackingNode(int tracker);
    // Evaluates the spline for a stale tracker; nothing for a clean one.
    void cacheTracking(int tracker);

    // ---- accessors (indexes are not checked)

    int getMaxDistance() const { return m_maxDistance; }
    int getMaxDistanceInv() const { return m_maxDistanceInv; }
    int getNodeCount() const { return m_nodeCount; }
    int getDistanceAtNode(int node) const { return m_nodeDistances[node]; }
    int getSegmentLength(int node) const { return m_segmentLengths[node]; }
    // Unit tangent of a node.
    void getNodeTangent(int node, midp::array<int>& out) const;
    int getNodeCornerRating(int node) const { return m_nodeCornerRatings[node]; }
    int getNodeFlags(int node) const { return m_nodeFlags[node]; }
    int getNodeLightingFlags(int node) const { return m_nodeLightingFlags[node]; }
    int getSectionAtNode(int node) const { return m_nodeSections[node]; }
    // The last node's section plus one; 0 for an empty spline.
    int getNumSections() const;
    // Distance of the first node of section s; 0 when no node has it.
    int getDistanceAtSection(int section) const;
    // Sum of the lengths of the segments that start in section s.
    int getDistanceOfSection(int section) const;
    void getNodePosition(int node, midp::array<int>& out) const;

    // Spline evaluations made so far (by getPositionAndTangent), for checking that clean trackers
    // evaluate nothing.
    long long getEvaluationCount() const { return m_evaluationCount; }

private:
    // Whole laps off a distance above the total, landing in (0, total] as the walk would.
    int reduceLaps(int distance) const;
    // Position (and tangent when wanted) at a distance known to hold a segment with a length.
    int evaluate(int distance, int* position, int* tangent);

    midp::array<int> m_nodePositions;      // x, y, z of node n at 3n..3n+2
    midp::array<int> m_nodeTangents;       // unit tangent of node n
    midp::array<int> m_nodeStartTangents;  // unit tangent x length of the segment from node n
    midp::array<int> m_segmentLengths;     // node n to the next; the closing one last when closed
    midp::array<int> m_segmentLengthsInv;  // 1.0 / length, 0 for a zero length
    midp::array<int> m_nodeDistances;      // distance along the spline at node n
    midp::array<signed char> m_nodeCornerRatings;
    midp::array<short> m_nodeFlags;  // bit 0: the node's section is mirrored
    midp::array<int> m_nodeLightingFlags;
    midp::array<signed char> m_nodeSections;
    int m_maxDistance = 0;
    int m_maxDistanceInv = 0;
    int m_nodeCount = 0;

    midp::array<int> m_trackingNodes;
    midp::array<int> m_trackingDistances;
    midp::array<midp::array<int>> m_trackingPositions;
    midp::array<midp::array<int>> m_trackingTangents;
    midp::array<midp::array<int>> m_trackingBiNormals;
    midp::array<signed char> m_trackingFlags;  // TRACKING_STALE
    int m_trackingCount = 0;

    long long m_evaluationCount = 0;

    static constexpr signed char TRACKING_STALE = 1;  // the cached rows do not match the distance
};
