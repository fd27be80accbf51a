#pragma once

#include "m3g/Object3D.h"
#include "runtime/util/array.h"

namespace midp {
class DataInputStream;
class InputStream;
}  // namespace midp

namespace m3g {

// Reads .m3g scene files: the file identifier, then sections of framed objects. Every object of
// the file takes one entry of an object table counted from 1 (the header object included); the
// types that are not read (backgrounds, fogs, lights, materials, sprites, skinned meshes, external
// references and unknown types) take a null entry. References name earlier entries only. The
// result is the list of root objects: those that no reference named, in file order.
//
// A damaged file never makes the reader leave its data: every count and length is bounded by the
// bytes left in its object, references out of range or to an object of the wrong class resolve to
// null, an uncompressed image whose file holds fewer index or pixel bytes than its size needs is
// a null object (one printed line), and a file whose objects nest deeper than MAX_DEPTH, whose roots would
// take more than MAX_WALK visits to walk (shared objects counted on each path, as find and animate walk them)
// or whose images and tracks would take more than MAX_MEMORY is refused as a whole with one printed line.
class Loader {
public:
    // AB 4A 53 52 31 38 34 BB 0D 0A 1A 0A.
    static const unsigned char M3G_FILE_IDENTIFIER[12];

    // Nesting limit: the longest chain of references from one object down to a leaf, counted in
    // objects. Walks over a loaded graph (destruction, find, animate, duplicate, rendering) recurse
    // once per level, so a crafted chain of many thousand levels would overflow a thread's stack.
    static constexpr int MAX_DEPTH = 256;
    // Limit of the work of walking every root once, each object counted once per path that
    // reaches it. Objects may be shared, so a small file could otherwise describe a graph whose
    // walk never ends (each level naming the one below it twice doubles the walk).
    static constexpr long long MAX_WALK = 1LL << 22;
    // Limit of the memory that a file's objects take beyond the bytes that describe them: image
    // levels (a few bytes of a mutable image's header ask for up to 85 MB of levels) and the
    // sample buffers of animation tracks (every track of a sequence has one of its size), and
    // the buffers that build an image's levels while they exist.
    static constexpr long long MAX_MEMORY = 256LL << 20;

    // The root objects of the file, in file order, each with one reference held for the caller.
    // Empty for a null stream, a wrong identifier or a refused file. The stream is read to its end
    // and closed; a stream that nobody else holds is deleted.
    static midp::array<Object3D*> load(midp::InputStream* stream);
    // The same, naming the file in the line a damaged file prints; `damaged` (when given) tells
    // whether such a line was printed: the file was refused, or read only in part.
    static midp::array<Object3D*> load(midp::InputStream* stream, const char* fileName,
                                       bool* damaged = nullptr);
    // Opens the resource with Class::getResourceAsStream and loads it; empty when it is missing.
    static midp::array<Object3D*> load(const char* name);
    // Loads from the bytes of data from offset to its end.
    static midp::array<Object3D*> load(midp::array<signed char> data, int offset);

    // The whole object table of the file instead of the roots: entry 0 and the entries of the
    // header and of the types that are not read are null; every object has one reference held for
    // the caller. Empty where load gives an empty result. For tests and tools.
    static midp::array<Object3D*> loadObjectTable(midp::InputStream* stream);
};

// Field readers of the file's little-endian values over the big-endian data stream: each reads
// the bytes with the stream's own reader (so the end of the data sets its flag and the missing
// bytes read as 0) and reverses them.
int readIntLE(midp::DataInputStream& in);
short readShortLE(midp::DataInputStream& in);
float readFloatLE(midp::DataInputStream& in);

}  // namespace m3g
