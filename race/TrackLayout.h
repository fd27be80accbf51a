#pragma once

#include <vector>

#include "runtime/util/array.h"

namespace m3g {
class Transform;
}

// A per-event track layout file (resources 433 to 462), read whole and checked before the race
// builds anything from it. The file is big-endian: an unsigned byte of sections, each with float
// x and z, a rotation in whole degrees, flags, a kind and its pieces (a kind and a child index of
// the environment world); then a signed 16-bit count of placed objects (16.16 x and z, a yaw and
// a kind). Kinds are file identifiers, turned into spline ids, piece codes and track-object types
// through ResourceManager::TRACK_SECTION_LOOKUPS here.
//
// A file that does not fit what the race can hold is refused whole (one printed line naming it),
// and the layout stays empty: a count or a record past the end of the data, more sections than
// the spline's signed section numbers reach, a kind outside the lookups, a spline id outside the
// spline table, fewer than 2 or more than 500 centre-line nodes in all, a negative object count.
// An object whose type is outside the object table is dropped; the rest of the file stands (a
// piece naming a child the environment world lacks is the builder's to skip).
class TrackLayout {
public:
    static constexpr int MAX_SECTIONS = 127;  // sections are signed bytes in the spline
    static constexpr int KIND_COUNT = 695;    // file identifiers the lookups map
    static constexpr int MIN_NODES = 2;
    static constexpr int MAX_NODES = 500;  // the spline's capacity
    static constexpr int FLAG_MIRRORED = 1;
    static constexpr int SECTION_BYTES = 15;  // without its pieces
    static constexpr int PIECE_BYTES = 4;
    static constexpr int OBJECT_BYTES = 12;

    struct Piece {
        int code;   // piece code (lighting flags)
        int child;  // child index of the environment world
    };
    struct Section {
        float x;
        float z;
        int rotation;  // whole degrees; the section turns by minus this about y
        int flags;     // bit 0 mirrored; all of it goes to the section's spline nodes
        int splineId;  // the centre line's piece of the spline table
        std::vector<Piece> pieces;
    };
    struct Object {
        int x;  // 16.16 world position
        int z;
        int yaw;   // as stored
        int type;  // track-object type, inside the object table
    };

    // What a file is checked against: the node count of every piece of the spline table (its
    // length is the table's) and the number of object types.
    struct Limits {
        midp::array<int> splineNodeCounts;
        int objectTypes = 0;
    };

    std::vector<Section> sections;
    std::vector<Object> objects;

    // Reads the file's bytes; false when it was refused (the layout is then empty).
    bool read(const midp::array<signed char>& bytes, const char* fileName, const Limits& limits);

    // The section's placement in the world: translate (x, 0, z), scale (+-1.001, 1, 1.001) (the
    // sections overlap slightly at their seams; mirrored sections swap x), turn by -rotation
    // degrees about y.
    static void placement(m3g::Transform& transform, const Section& section);
};
