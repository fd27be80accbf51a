// Reading and checking a track layout file, and the placement of its sections.
#include "race/TrackLayout.h"

#include <bit>
#include <cstdint>

#include "engine/tables/TableReader.h"
#include "framework/ResourceManager.h"
#include "m3g/Transform.h"

namespace {

// 1.001 * 65536 is 65601.5, cut to a whole number.
constexpr int SEAM_SCALE_F = 65601;  // 1.001
constexpr int ONE = 65536;

}  // namespace

// Both lists are cleared first, so a layout can be reused. A refusal does not leave the function:
// the loops stop on refused(), and finish() decides at the end whether the lists are kept or
// emptied.
bool TrackLayout::read(const midp::array<signed char>& bytes, const char* fileName, const Limits& limits) {
    sections.clear();
    objects.clear();
    TableReader in(bytes, fileName ? fileName : "track layout");

    // A file identifier mapped to the game's identifier; refused outside the lookups.
    auto kind = [&in](int id, const char* what) {
        if (id >= KIND_COUNT) in.refuse("%s kind %d outside the %d lookups", what, id, KIND_COUNT);
        return in.lookup(ResourceManager::TRACK_SECTION_LOOKUPS, id, "TRACK_SECTION_LOOKUPS");
    };

    // The record size lets the count be checked against the data left. The 15 bytes are 4 + 4 + 2
    // + 2 + 2, plus 1 for the piece count.
    const int sectionCount = in.count(in.u8(), SECTION_BYTES, "section");
    if (sectionCount > MAX_SECTIONS) in.refuse("%d sections (at most %d)", sectionCount, MAX_SECTIONS);
    int nodes = 0;
    for (int i = 0; i < sectionCount && !in.refused(); ++i) {
        Section s;
        // The file holds the float's bit pattern, so the bits are reinterpreted and not converted.
        s.x = std::bit_cast<float>(in.s32());
        s.z = std::bit_cast<float>(in.s32());
        s.rotation = in.s16();
        s.flags = in.s16();
        s.splineId = kind(in.u16(), "section");
        if (!in.refused() && s.splineId >= limits.splineNodeCounts.length) {
            in.refuse("section %d names spline %d of %d", i, s.splineId, limits.splineNodeCounts.length);
        }
        // The id indexes the table, so this runs only after the bounds check above has passed.
        if (!in.refused()) nodes += limits.splineNodeCounts[s.splineId];
        const int pieceCount = in.count(in.u8(), PIECE_BYTES, "piece");
        for (int p = 0; p < pieceCount && !in.refused(); ++p) {
            Piece piece;
            // The mask makes the signed value 0 to 65535. A stored -1 becomes 65535 and is
            // refused, where a negative id would pass the upper-bound test in kind.
            piece.code = kind(in.s16() & 0xFFFF, "piece");
            piece.child = in.u16();
            s.pieces.push_back(piece);
        }
        if (nodes > MAX_NODES) in.refuse("%d centre-line nodes (at most %d)", nodes, MAX_NODES);
        sections.push_back(std::move(s));
    }
    // The minimum can be judged only after all sections are added up, unlike the maximum.
    if (!in.refused() && nodes < MIN_NODES) in.refuse("%d centre-line nodes (at least %d)", nodes, MIN_NODES);

    const int objectCount = in.count(in.s16(), OBJECT_BYTES, "object");
    for (int i = 0; i < objectCount && !in.refused(); ++i) {
        Object o;
        o.x = in.s32();
        o.z = in.s32();
        o.yaw = in.s16();
        o.type = kind(in.s16() & 0xFFFF, "object");
        if (!in.refused() && o.type < limits.objectTypes) objects.push_back(o);
    }
    // What follows the objects is not part of the layout.
    if (!in.refused()) in.bytes(in.remaining());
    if (in.finish()) return true;
    sections.clear();
    objects.clear();
    return false;
}

// Each call multiplies on the right, so a point is turned first, then scaled, then moved. The
// mirroring therefore flips the world's x axis, not the section's own.
void TrackLayout::placement(m3g::Transform& transform, const Section& section) {
    transform.setIdentity();
    transform.postTranslate(section.x, 0.0f, section.z);
    const int sx = (section.flags & FLAG_MIRRORED) ? -SEAM_SCALE_F : SEAM_SCALE_F;
    transform.postScalex(sx, ONE, SEAM_SCALE_F);
    transform.postRotate(static_cast<float>(-section.rotation), 0.0f, 1.0f, 0.0f);
}
