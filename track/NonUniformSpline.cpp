// The track spline: building from nodes, the segment walk, Hermite evaluation, trackers and the
// world-to-spline search.
#include "track/NonUniformSpline.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "framework/MathExt.h"
#include "runtime/lang/String.h"

// Builds a cubic curve through track nodes and answers questions about it by distance. The nodes
// must all be added before buildSpline, because addNode accumulates the open chain's lengths and
// distances, from which buildSpline derives the tangents, the closing segment and the totals.
// Position queries meet in evaluate, which takes whole laps off the distance, walks to its segment
// and blends the positions and tangents of the two end nodes. Trackers sit on top as a lazy cache:
// setting a distance only marks a slot stale, and the next read evaluates it.
MIDP_DEFINE_CLASS_DESCRIPTOR(NonUniformSpline, "NonUniformSpline", nullptr)

namespace {

constexpr int ONE = 0x10000;
// Far outside its segment the cubic means nothing; bounding the parameter there keeps every
// 64-bit sum of the evaluation exact for any node coordinates.
constexpr int MAX_PARAMETER_F = 16 * ONE;

// Coordinates of opposite sign can lie further apart than an int holds, so the subtraction runs in
// 64 bits and is limited instead of wrapping to the wrong sign.
int difference(int a, int b) {
    return MathExt::saturate(static_cast<int64_t>(a) - b);
}

// (dx^2 + dz^2) >> 16 in full, as the 32-bit squared length would be if it did not overflow
// (points more than about 181 units apart).
uint64_t groundDistanceSqr(int64_t dx, int64_t dz) {
    // The magnitude of a difference between two 32-bit coordinates stays below 2^32, so its square
    // still fits an unsigned 64-bit value.
    uint64_t x2 = static_cast<uint64_t>(dx < 0 ? -dx : dx);
    uint64_t z2 = static_cast<uint64_t>(dz < 0 ? -dz : dz);
    x2 *= x2;
    z2 *= z2;
    // Adding the two squares first could overflow 64 bits, so each is shifted alone and the carry
    // lost from the low halves is put back: low parts 0x8000 and 0x8000 add 1.
    return (x2 >> 16) + (z2 >> 16) + (((x2 & 0xFFFF) + (z2 & 0xFFFF)) >> 16);
}

}  // namespace

// The segment arrays have one slot per node, not one fewer, because a closed spline has as many
// segments as nodes.
NonUniformSpline::NonUniformSpline()
    : m_nodePositions(3 * MAX_NODES),
      m_nodeTangents(3 * MAX_NODES),
      m_nodeStartTangents(3 * MAX_NODES),
      m_segmentLengths(MAX_NODES),
      m_segmentLengthsInv(MAX_NODES),
      m_nodeDistances(MAX_NODES),
      m_nodeCornerRatings(MAX_NODES),
      m_nodeFlags(MAX_NODES),
      m_nodeLightingFlags(MAX_NODES),
      m_nodeSections(MAX_NODES),
      m_trackingNodes(MAX_TRACKING),
      m_trackingDistances(MAX_TRACKING),
      m_trackingPositions(midp::array2D<int>(MAX_TRACKING, 3)),
      m_trackingTangents(midp::array2D<int>(MAX_TRACKING, 3)),
      m_trackingBiNormals(midp::array2D<int>(MAX_TRACKING, 3)),
      m_trackingFlags(MAX_TRACKING) {}

midp::Class* NonUniformSpline::getClass() {
    return new NonUniformSplineClass();
}

// ---- building

// Straight-line length between two nodes. The length comes from the 64-bit sum of squares, so
// segments longer than about 181 units (whose 32-bit square overflows) still measure right.
static int segmentLength(const midp::array<int>& positions, int from, int to) {
    return MathExt::Fmag3(difference(positions[3 * to], positions[3 * from]),
                          difference(positions[3 * to + 1], positions[3 * from + 1]),
                          difference(positions[3 * to + 2], positions[3 * from + 2]));
}

bool NonUniformSpline::addNode(int x, int y, int z, int cornerRating, int flags, int lightingFlags,
                               int section) {
    int n = m_nodeCount;
    if (n >= MAX_NODES) return false;
    m_nodePositions[3 * n] = x;
    m_nodePositions[3 * n + 1] = y;
    m_nodePositions[3 * n + 2] = z;
    if (n > 0) {
        int length = segmentLength(m_nodePositions, n - 1, n);
        // A segment is stored under the node that starts it, so adding node n completes slot n -
        // 1; slot n waits for the next node or for buildSpline.
        m_segmentLengths[n - 1] = length;
        m_segmentLengthsInv[n - 1] = MathExt::Fdiv(ONE, length);
        m_maxDistance = MathExt::saturate(static_cast<int64_t>(m_maxDistance) + length);
    } else {
        m_maxDistance = 0;
    }
    m_nodeCornerRatings[n] = static_cast<signed char>(cornerRating);
    m_nodeFlags[n] = static_cast<short>(flags);
    m_nodeLightingFlags[n] = lightingFlags;
    m_nodeSections[n] = static_cast<signed char>(section);
    // The running total is at this moment the chain length up to this node: nodes 2.0 and then 3.0
    // apart get the distances 0, 2.0 and 5.0.
    m_nodeDistances[n] = m_maxDistance;
    m_nodeCount = n + 1;
    return true;
}

void NonUniformSpline::buildSpline(bool closed) {
    int n = m_nodeCount;
    // Without nodes the closing slot n - 1 below would be index -1.
    if (n == 0) {
        m_maxDistance = 0;
        m_maxDistanceInv = 0;
        return;
    }
    // Node tangents: the normalised sum of the outgoing and incoming directions; an open
    // spline's ends have only one of them.
    for (int a = 0; a < n; ++a) {
        int out[3] = {0, 0, 0};
        int in[3] = {0, 0, 0};
        int next = a + 1 == n ? 0 : a + 1;
        int previous = a == 0 ? n - 1 : a - 1;
        for (int c = 0; c < 3; ++c) {
            if (closed || a < n - 1)
                out[c] = difference(m_nodePositions[3 * next + c], m_nodePositions[3 * a + c]);
            if (closed || a > 0)
                in[c] = difference(m_nodePositions[3 * previous + c], m_nodePositions[3 * a + c]);
        }
        // Each direction is normalised before they are combined, so a long neighbouring segment
        // doesn't pull the tangent towards itself.
        if (closed || a < n - 1) MathExt::normalise3(out);
        if (closed || a > 0) MathExt::normalise3(in);
        // `in` points back to the previous node, so subtracting it adds the direction of arrival.
        // Arriving along +x and leaving along +z gives (1, 0, 0) + (0, 0, 1), which normalises to
        // about (0.707, 0, 0.707).
        int tangent[3] = {out[0] - in[0], out[1] - in[1], out[2] - in[2]};
        MathExt::normalise3(tangent);
        for (int c = 0; c < 3; ++c) m_nodeTangents[3 * a + c] = tangent[c];
    }
    // The total of the open chain, then the closing segment: building again never counts the
    // closing segment twice.
    int64_t total = 0;
    for (int i = 0; i < n - 1; ++i) total += m_segmentLengths[i];
    int closing = closed ? segmentLength(m_nodePositions, n - 1, 0) : 0;
    // An open spline gets a closing length of 0, so the last node starts a segment that adds
    // nothing to the total.
    m_segmentLengths[n - 1] = closing;
    m_segmentLengthsInv[n - 1] = MathExt::Fdiv(ONE, closing);
    m_maxDistance = MathExt::saturate(total + closing);
    m_maxDistanceInv = MathExt::Fdiv(ONE, m_maxDistance);
    for (int j = 0; j < n; ++j) {
        for (int c = 0; c < 3; ++c) {
            // The curve's parameter runs from 0 to 1 over a segment, so the unit tangent is scaled
            // by the length of the segment it starts. The same node's tangent as a segment end
            // needs the previous segment's length, which evaluate applies itself.
            m_nodeStartTangents[3 * j + c] = MathExt::Fmul(m_nodeTangents[3 * j + c], m_segmentLengths[j]);
        }
    }
}

// ---- finding and evaluating

int NonUniformSpline::reduceLaps(int distance) const {
    int total = m_maxDistance;
    if (total <= 0 || distance <= total) return distance;
    // Subtracting 1 keeps an exact multiple at the end of its lap: with a total of 100, distance
    // 200 gives 199 / 100 = 1 lap off and answers 100, not 0, while 250 answers 50.
    int64_t laps = (static_cast<int64_t>(distance) - 1) / total;
    return static_cast<int>(distance - laps * total);
}

int NonUniformSpline::getNodeAtDistance(int distance) const {
    int n = m_nodeCount;
    if (n < 2 || m_maxDistance <= 0) return 0;
    distance = reduceLaps(distance);
    // A negative distance fails the loop's test at once and stays at node 0, from where evaluate
    // extends the first segment backwards.
    int64_t s = 0;
    int i = 0;
    // Within one lap the walk stops by the last segment; the bound only guards the count.
    for (int step = 0; step < n && s + m_segmentLengths[i] < distance; ++step) {
        s += m_segmentLengths[i];
        i = i + 1 == n ? 0 : i + 1;
    }
    return i;
}

int NonUniformSpline::evaluate(int distance, int* position, int* tangent) {
    ++m_evaluationCount;
    int n = m_nodeCount;
    if (n < 2 || m_maxDistance <= 0) {
        // There is no segment to evaluate here, and either output pointer may be null.
        for (int c = 0; c < 3; ++c) {
            if (position) position[c] = n > 0 ? m_nodePositions[c] : 0;
            if (tangent) tangent[c] = 0;
        }
        return 0;
    }
    // The lap must come off here as well as in the node search, since the node's own distance is
    // subtracted from this value below.
    distance = reduceLaps(distance);
    int b = getNodeAtDistance(distance);
    int next = b + 1 == n ? 0 : b + 1;
    int length = m_segmentLengths[b];
    // The fraction of the segment's chord; a zero-length segment (inverse 0) stays at its start.
    int64_t t64 = ((static_cast<int64_t>(distance) - m_nodeDistances[b]) * m_segmentLengthsInv[b]) >> 16;
    int t = static_cast<int>(std::clamp<int64_t>(t64, -MAX_PARAMETER_F, MAX_PARAMETER_F));
    int t2 = MathExt::Fmul(t, t);
    // At the bound of 16.0 the cube is 4096.0, or 2^28 in 16.16, so it still fits an int.
    int t3 = MathExt::Fmul(t, t2);
    for (int c = 0; c < 3; ++c) {
        int64_t p0 = m_nodePositions[3 * b + c];
        int64_t p1 = m_nodePositions[3 * next + c];
        int64_t t0 = m_nodeStartTangents[3 * b + c];
        // The end tangent is scaled by this segment's length; m_nodeStartTangents holds that
        // node's tangent scaled for the following segment.
        int64_t t1 = MathExt::Fmul(m_nodeTangents[3 * next + c], length);
        if (position) {
            // Cubic coefficients: the position is a*t^3 + bb*t^2 + t0*t + p0. At t = 1 they sum to
            // p1 - p0, so the curve meets both nodes exactly.
            int64_t a = 2 * p0 - 2 * p1 + t0 + t1;
            int64_t bb = 3 * p1 - 3 * p0 - 2 * t0 - t1;
            position[c] = MathExt::saturate(((a * t3 + t0 * t + bb * t2) >> 16) + p0);
        }
        if (tangent) {
            // The derivative of that cubic: cc is 2*bb and d is 3*a. It equals t0 at the segment's
            // start and t1 at its end, so the direction carries on smoothly across a node.
            int64_t cc = 6 * p1 - 6 * p0 - 4 * t0 - 2 * t1;
            int64_t d = 6 * p0 - 6 * p1 + 3 * t0 + 3 * t1;
            tangent[c] = MathExt::saturate(((cc * t + d * t2) >> 16) + t0);
        }
    }
    return b;
}

int NonUniformSpline::getPositionAndTangent(int distance, midp::array<int>& position,
                                            midp::array<int>& tangent, midp::array<int>&) {
    // An array with fewer than three elements goes in as null, so evaluate skips it instead of
    // writing past its end.
    return evaluate(distance, position.length >= 3 ? position.elements() : nullptr,
                    tangent.length >= 3 ? tangent.elements() : nullptr);
}

int NonUniformSpline::normaliseDistance(int distance) const {
    // With a total of 100, 130 becomes 30 and -20 becomes 80, but 100 stays 100 and 250 only drops
    // to 150.
    if (distance > m_maxDistance) distance -= m_maxDistance;
    if (distance < 0) distance += m_maxDistance;
    return distance;
}

void NonUniformSpline::coordWorldToSpline(midp::array<int>& result, int x, int z, int section) {
    int sections = getNumSections();
    int e = getDistanceAtSection(section);
    int next = section + 1;
    if (next >= sections) next -= sections;
    int f = getDistanceAtSection(next);
    // The section after the last one is section 0, at distance 0; the total stands in for it so
    // that the interval still runs upwards.
    if (f == 0) f = m_maxDistance;
    // Keep the half whose end is nearer to the point, compared as 64-bit squared distances.
    int pe[3];
    int pf[3];
    // Each pass halves the interval, so a section 100.0 long takes about 14 passes; one no wider
    // than the precision skips the loop.
    while (static_cast<int64_t>(f) - e > SEARCH_PRECISION_F) {
        evaluate(e, pe, nullptr);
        evaluate(f, pf, nullptr);
        uint64_t de = groundDistanceSqr(static_cast<int64_t>(pe[0]) - x, static_cast<int64_t>(pe[2]) - z);
        uint64_t df = groundDistanceSqr(static_cast<int64_t>(pf[0]) - x, static_cast<int64_t>(pf[2]) - z);
        int mid = static_cast<int>((static_cast<int64_t>(e) + f) >> 1);
        if (de < df) {
            f = mid;
        } else {
            e = mid;
        }
    }
    int d = static_cast<int>((static_cast<int64_t>(e) + f) >> 1);
    int p[3];
    int t[3];
    evaluate(d, p, t);
    int dx = difference(p[0], x);
    int dz = difference(p[2], z);
    int offset = MathExt::Fmag2(dx, dz);
    // Only the sign of this cross product is used, so the tangent needn't be unit length.
    // Travelling along +z with the point 1.0 towards +x, dx is -1.0 and the offset comes out as
    // -1.0.
    int64_t side = static_cast<int64_t>(MathExt::Fmul(dx, t[2])) - MathExt::Fmul(dz, t[0]);
    result[0] = side < 0 ? -offset : offset;
    result[1] = d;
}

// ---- trackers

int NonUniformSpline::startTracking() {
    // Slots are never given back, so the count only grows, and an index past the end would write
    // outside the arrays.
    if (m_trackingCount >= MAX_TRACKING) {
        std::fprintf(stderr, "NonUniformSpline: more than %d trackers\n", MAX_TRACKING);
        std::abort();
    }
    int tracker = m_trackingCount++;
    m_trackingNodes[tracker] = 0;
    m_trackingDistances[tracker] = 0;
    for (int c = 0; c < 3; ++c) {
        m_trackingPositions[tracker][c] = 0;
        m_trackingTangents[tracker][c] = 0;
        m_trackingBiNormals[tracker][c] = 0;
    }
    // Starting stale makes the first read evaluate distance 0, even though setting a distance of 0
    // counts as no change.
    m_trackingFlags[tracker] = TRACKING_STALE;
    return tracker;
}

int NonUniformSpline::setTrackingDistance(int tracker, int distance) {
    int wrapped = normaliseDistance(distance);
    // An unchanged distance keeps the cached rows, so setting it again costs no evaluation.
    if (wrapped != m_trackingDistances[tracker]) {
        m_trackingDistances[tracker] = wrapped;
        m_trackingFlags[tracker] = static_cast<signed char>(m_trackingFlags[tracker] | TRACKING_STALE);
    }
    return wrapped;
}

int NonUniformSpline::updateTracking(int tracker, int delta) {
    return setTrackingDistance(tracker,
                               MathExt::saturate(static_cast<int64_t>(m_trackingDistances[tracker]) + delta));
}

int NonUniformSpline::getTrackingRelativeDistance(int from, int to) const {
    int64_t diff = static_cast<int64_t>(m_trackingDistances[to]) - m_trackingDistances[from];
    int total = m_maxDistance;
    // The shorter way round wins: with a total of 100, going from 90 to 10 gives -80, which is
    // below -50 and becomes 20 ahead.
    if (diff > (total >> 1)) return MathExt::saturate(diff - total);
    if (diff < ((-total) >> 1)) return MathExt::saturate(diff + total);
    return MathExt::saturate(diff);
}

void NonUniformSpline::cacheTracking(int tracker) {
    // Only a new tracker or a changed distance sets this flag; buildSpline does not, so the spline
    // has to be built before trackers are read.
    if ((m_trackingFlags[tracker] & TRACKING_STALE) == 0) return;
    m_trackingNodes[tracker] = evaluate(m_trackingDistances[tracker], m_trackingPositions[tracker].elements(),
                                        m_trackingTangents[tracker].elements());
    m_trackingFlags[tracker] = static_cast<signed char>(m_trackingFlags[tracker] & ~TRACKING_STALE);
}

midp::array<int>& NonUniformSpline::getTrackingPosition(int tracker) {
    cacheTracking(tracker);
    // This is the tracker's own row, not a copy: the next refresh overwrites it, so a caller that
    // needs the old values must copy them.
    return m_trackingPositions[tracker];
}

midp::array<int>& NonUniformSpline::getTrackingTangent(int tracker) {
    cacheTracking(tracker);
    return m_trackingTangents[tracker];
}

midp::array<int>& NonUniformSpline::getTrackingBiNormal(int tracker) {
    cacheTracking(tracker);
    return m_trackingBiNormals[tracker];
}

int NonUniformSpline::getTrackingNode(int tracker) {
    cacheTracking(tracker);
    return m_trackingNodes[tracker];
}

// ---- accessors

void NonUniformSpline::getNodeTangent(int node, midp::array<int>& out) const {
    for (int c = 0; c < 3; ++c) out[c] = m_nodeTangents[3 * node + c];
}

int NonUniformSpline::getNumSections() const {
    // Relies on the last node having the highest section number.
    return m_nodeCount == 0 ? 0 : m_nodeSections[m_nodeCount - 1] + 1;
}

int NonUniformSpline::getDistanceAtSection(int section) const {
    for (int i = 0; i < m_nodeCount; ++i) {
        // The first match wins, so a section's nodes must be contiguous for this to be its start.
        if (m_nodeSections[i] == section) return m_nodeDistances[i];
    }
    return 0;
}

int NonUniformSpline::getDistanceOfSection(int section) const {
    int64_t sum = 0;
    for (int i = 0; i < m_nodeCount; ++i) {
        // The last node's slot holds the closing segment, so on a closed spline that length counts
        // towards the last node's section.
        if (m_nodeSections[i] == section) sum += m_segmentLengths[i];
    }
    return MathExt::saturate(sum);
}

void NonUniformSpline::getNodePosition(int node, midp::array<int>& out) const {
    for (int c = 0; c < 3; ++c) out[c] = m_nodePositions[3 * node + c];
}
