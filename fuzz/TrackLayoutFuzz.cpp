// libFuzzer target: a track layout file from arbitrary bytes, read against a spline table of 24
// pieces and 47 object types; a layout that is taken is placed the way the race places it: its
// sections' nodes into a spline, built open and closed, and every object put on it. Whatever the file holds,
// nothing may crash, overflow or read outside a table. Run with -close_fd_mask=2: every refused file prints
// its line.
#include <algorithm>
#include <cstdint>

#include "framework/MathExt.h"
#include "m3g/Transform.h"
#include "race/TrackLayout.h"
#include "track/NonUniformSpline.h"

namespace {

constexpr int PIECES = 24;
constexpr int ONE = 65536;

// Piece p: 1 + p % 7 nodes 5.0 apart along +z, bending to the side for odd p.
int pieceNodes(int p) {
    return 1 + p % 7;
}

void nodeOf(int p, int n, int* out) {
    out[0] = (p % 2) ? n * n * ONE / 4 : 0;
    out[1] = 0;
    out[2] = n * 5 * ONE;
    out[3] = (p % 2) ? 1 + p % 3 : 0;
}

// The race's placement: every section's piece nodes through its transform (saturating to 16.16
// as the engine's transformx does) into the spline, then the objects put on the built spline.
void place(const TrackLayout& layout, bool closed) {
    NonUniformSpline spline;
    m3g::Transform placement;
    for (size_t i = 0; i < layout.sections.size(); ++i) {
        const TrackLayout::Section& s = layout.sections[i];
        TrackLayout::placement(placement, s);
        int node[4];
        for (int n = 0; n < pieceNodes(s.splineId); ++n) {
            nodeOf(s.splineId, n, node);
            float v[4] = {MathExt::fixed16ToFloat(node[0]), MathExt::fixed16ToFloat(node[1]),
                          MathExt::fixed16ToFloat(node[2]), 1.0f};
            placement.transform(v, 4);
            spline.addNode(MathExt::floatToFixed16(v[0]), MathExt::floatToFixed16(v[1]),
                           MathExt::floatToFixed16(v[2]), node[3], s.flags, 0, static_cast<int>(i));
        }
    }
    spline.buildSpline(closed);
    midp::array<int> result(2);
    for (const TrackLayout::Object& o : layout.objects) {
        spline.coordWorldToSpline(result, o.x, o.z, -1);
        spline.getNodeAtDistance(spline.normaliseDistance(result[1]));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    midp::array<signed char> bytes(static_cast<long long>(size));
    std::copy(data, data + size, reinterpret_cast<uint8_t*>(bytes.length ? &bytes[0] : nullptr));
    TrackLayout::Limits limits;
    limits.splineNodeCounts = midp::array<int>(PIECES);
    for (int p = 0; p < PIECES; ++p) limits.splineNodeCounts[p] = pieceNodes(p);
    limits.objectTypes = 47;
    TrackLayout layout;
    if (!layout.read(bytes, "fuzz.bin", limits)) return 0;
    place(layout, true);
    place(layout, false);
    return 0;
}
